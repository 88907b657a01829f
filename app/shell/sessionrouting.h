#pragma once
// Connects the router to the account session: where a navigation may go
// depends on the sign-in status, and signing in leads to the signed-in home.
#include <QCoroTask>
#include <QString>

class AppRouter;
class ServiceRegistry;

void connectRouterToSession(AppRouter &router, ServiceRegistry &registry);

// The first saved server's browser without connecting ("?autoConnect=false"),
// `whenEmpty` when there is none, "/servers" when the list cannot be read.
QCoro::Task<QString> firstServerOr(ServiceRegistry *registry, QString whenEmpty);
