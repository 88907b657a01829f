#pragma once
class AppRouter;

// Fills the route table of the run.
void registerAppRoutes(AppRouter &router);
