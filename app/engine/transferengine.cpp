#include "transferengine.h"

#include "unavailableengine.h"

const Provider<TransferEngine> transferEngineProvider{
    QStringLiteral("transferEngineProvider"), Lifetime::run,
    [](ServiceRegistry &) -> std::shared_ptr<TransferEngine> { return std::make_shared<UnavailableEngine>(); }};
