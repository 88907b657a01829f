#pragma once
// Connects the router to the account session: where a navigation may go
// depends on the sign-in status, and signing in leads to the signed-in home.
class AppRouter;
class ServiceRegistry;

void connectRouterToSession(AppRouter &router, ServiceRegistry &registry);
