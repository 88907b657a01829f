#pragma once
// Runs an asynchronous action with one chance to resolve a trust challenge:
//  1. run it; its result is the result;
//  2. on failure, when the error is no challenge or the screen of `context`
//     is gone (the QPointer is null), the error propagates unchanged;
//  3. otherwise ask the user (presenter); declined: the first
//     error propagates;
//  4. accepted: run the action once more and return its result or error.
//     There is no second prompt.
#include "trustchallenge.h"
#include "trustpromptpresenter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

template <typename T> QCoro::Task<T> runWithTrustPrompt(QPointer<QObject> context,
                                                        std::function<QCoro::Task<T>()> action,
                                                        std::shared_ptr<TrustPromptPresenter> presenter)
{
    std::exception_ptr firstError;
    try {
        co_return co_await action();
    } catch (...) {
        firstError = std::current_exception();
    }
    const std::optional<TrustChallenge> challenge = TrustChallenge::tryParse(firstError);
    if (!challenge || !context) std::rethrow_exception(firstError);

    const bool accepted = co_await presenter->show(context, *challenge);
    if (!accepted) std::rethrow_exception(firstError);
    co_return co_await action();
}
