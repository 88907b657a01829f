#pragma once
class AppRouter;
class ServiceRegistry;

// Fills the route table of the run; wrappers take their services from `registry`.
void registerAppRoutes(AppRouter &router, ServiceRegistry &registry);
