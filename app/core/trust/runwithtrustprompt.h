#pragma once
// Runs an asynchronous action with one chance per server identity to resolve
// a trust challenge:
//  1. run it; its result is the result;
//  2. on failure, when the error is no challenge, the screen of `context`
//     is gone (the QPointer is null) or the user was already asked about
//     this identity, the error propagates unchanged;
//  3. otherwise ask the user (presenter); declined: that error propagates;
//  4. accepted: run the action again. Through a bastion this meets the
//     server's own identity next, so the user may be asked twice in all.
#include "trustchallenge.h"
#include "trustpromptpresenter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <exception>
#include <functional>
#include <memory>

template <typename T> QCoro::Task<T> runWithTrustPrompt(QPointer<QObject> context,
                                                        std::function<QCoro::Task<T>()> action,
                                                        std::shared_ptr<TrustPromptPresenter> presenter)
{
    QSet<QString> asked;
    for (;;) {
        std::exception_ptr error;
        try {
            co_return co_await action();
        } catch (...) {
            error = std::current_exception();
        }
        const std::optional<TrustChallenge> challenge = TrustChallenge::tryParse(error);
        if (!challenge || !context) std::rethrow_exception(error);
        const QString identity = challenge->host + QLatin1Char(':') + QString::number(challenge->port);
        if (asked.contains(identity)) std::rethrow_exception(error);
        asked.insert(identity);

        const bool accepted = co_await presenter->show(context, *challenge);
        if (!accepted) std::rethrow_exception(error);
    }
}
