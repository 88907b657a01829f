#pragma once
// Each feature's routes, added by registerAppRoutes. The wrappers they build
// get their services from the run's registry here, in the shell.
class RouteTable;
class ServiceRegistry;

// "/", "/login", "/register", "/forgot-password", "/change-password",
// "/recovery-key-setup", "/recover-with-key".
void addAuthRoutes(RouteTable &routes, ServiceRegistry &registry);
// "/servers", "/servers/add", "/servers/:id/edit".
void addServerRoutes(RouteTable &routes, ServiceRegistry &registry);
// "/nodejs/:serverId" (the Node.js dashboard) and "/console/:serverId" (the SSH console).
void addNodejsRoutes(RouteTable &routes, ServiceRegistry &registry);
// "/browser/:serverId" (the file browser; "?autoConnect=false" waits for a server to be chosen).
void addBrowserRoutes(RouteTable &routes, ServiceRegistry &registry);
// "/transfers" (every transfer of every server).
void addTransfersRoutes(RouteTable &routes, ServiceRegistry &registry);
// "/settings" (preferences and account controls) and "/settings/trusted-servers".
void addSettingsRoutes(RouteTable &routes, ServiceRegistry &registry);
