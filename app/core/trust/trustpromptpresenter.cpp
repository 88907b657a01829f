/*
 * Decides who answers a trust question: the installed factory's presenter, or a fallback that logs
 * the host and declines. The factory is read when the provider builds its presenter, so install it
 * before that.
 */
#include "trustpromptpresenter.h"

#include "base/logging/debugline.h"

namespace {

TrustPromptPresenterFactory &installedFactory()
{
    // Built on first use, so it exists even when another unit installs a factory during static
    // initialisation.
    static TrustPromptPresenterFactory factory;
    return factory;
}

class NoDialogTrustPresenter : public TrustPromptPresenter
{
public:
    QCoro::Task<bool> show(QPointer<QObject>, TrustChallenge challenge) override
    {
        debugLine(QStringLiteral("[Trust] No trust prompt available; not accepting ") + challenge.host +
                  QLatin1Char(':') + QString::number(challenge.port));
        co_return false;
    }
};

} // namespace

void installTrustPromptPresenterFactory(TrustPromptPresenterFactory factory) { installedFactory() = std::move(factory); }

const Provider<TrustPromptPresenter> trustPromptPresenterProvider{
    QStringLiteral("trustPromptPresenterProvider"), Lifetime::run,
    [](ServiceRegistry &) -> std::shared_ptr<TrustPromptPresenter> {
        if (const auto &factory = installedFactory()) return factory();
        return std::make_shared<NoDialogTrustPresenter>();
    }};
