/*
 * Gives trust tests a registry whose engine is a fake and whose trust prompt is scripted. SetUp
 * registers the fake engine first, then builds the presenter on the registry's trusted hosts
 * service and registers it too. Tests keep the concrete pointers to script and inspect both.
 */
#pragma once
// Registry test with a fake engine and a scripted trust presenter.
#include "core/trust/trustedhostsservice.h"
#include "core/trust/trustpromptpresenter.h"
#include "engine/transferengine.h"
#include "fakeengine.h"
#include "scriptedtrustpresenter.h"
#include "serverstestfixture.h"
#include "shell/compositionroot.h"

class TrustTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        engine = std::make_shared<FakeEngine>();
        // Registered before the service is first read below, so that the service works against the
        // fake.
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        presenter = std::make_shared<ScriptedTrustPresenter>(registry.get(trustedHostsProvider));
        registry.set(trustPromptPresenterProvider, std::shared_ptr<TrustPromptPresenter>(presenter));
    }

    std::shared_ptr<TrustPromptPresenter> trustPrompt() const { return presenter; }
    TrustedHostsService &trustedHosts() { return *registry.get(trustedHostsProvider); }

    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<ScriptedTrustPresenter> presenter;
};
