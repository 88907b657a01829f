// The scripted presenter is what every flow test relies on; these checks keep
// it behaving like the real dialogs.
#include "scripteddialogpresenter.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// Answers are queued before the requests are made and used first in, first out: the first confirm
// gets true, the second false.
TEST(ScriptedDialogPresenterTest, ConfirmAnswersInOrderAndRecordsRequests)
{
    ScriptedDialogPresenter dialogs;
    dialogs.answerConfirm(true);
    dialogs.answerConfirm(false);
    EXPECT_TRUE(testing_support::await(dialogs.confirm({"delete", "Delete?", "Really?", "Delete"})));
    EXPECT_FALSE(testing_support::await(dialogs.confirm({"", "Again?", "", ""})));
    ASSERT_EQ(dialogs.confirmRequests().size(), 2);
    EXPECT_EQ(dialogs.confirmRequests()[0].title, QStringLiteral("Delete?"));
    EXPECT_EQ(dialogs.confirmRequests()[1].title, QStringLiteral("Again?"));
}

TEST(ScriptedDialogPresenterTest, UnansweredRequestWaitsForTheTest)
{
    ScriptedDialogPresenter dialogs;
    std::optional<bool> outcome;
    // (Requests are built before co_await: g++ 12 mishandles temporaries inside it.)
    const ConfirmDialogRequest request{"", "Wait", "", ""};
    // The coroutine reaches its captures through the closure object, so the lambda is kept in a
    // named variable that outlives the task.
    auto flow = [&]() -> QCoro::Task<void> { outcome = co_await dialogs.confirm(request); };
    auto task = flow();
    // A QCoro task runs at once up to its first suspension, so the request is already pending
    // without the event loop having run.
    EXPECT_EQ(dialogs.pendingConfirms(), 1);
    EXPECT_FALSE(outcome.has_value());
    dialogs.answerConfirm(true);
    // The answer resumes the flow, which may need the event loop; the wait has to succeed before
    // outcome is dereferenced.
    ASSERT_TRUE(testing_support::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    EXPECT_EQ(dialogs.pendingConfirms(), 0);
}

TEST(ScriptedDialogPresenterTest, InputRunsTheValidatorLikeTheDialog)
{
    ScriptedDialogPresenter dialogs;
    InputDialogRequest request;
    request.title = QStringLiteral("Rename");
    // Returns the error text for a bad value and nullopt for a good one.
    request.validator = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty()) return QStringLiteral("required");
        if (text.contains(u'/')) return QStringLiteral("no slashes");
        return std::nullopt;
    };

    // One list is a series of tries for a single request: the empty text and "a/b" are refused and
    // recorded as errors, then "ok.txt" is accepted.
    dialogs.answerInput({QString(), QStringLiteral("a/b"), QStringLiteral("ok.txt")});
    EXPECT_EQ(testing_support::await(dialogs.input(request)), QStringLiteral("ok.txt"));
    const auto &record = dialogs.inputRecords().last();
    EXPECT_EQ(record.errors, (QStringList{QStringLiteral("required"), QStringLiteral("no slashes")}));

    // When the tries run out without a valid one, the request ends as cancelled instead of
    // waiting.
    dialogs.answerInput(QStringLiteral("still/bad")); // never accepted: cancelled
    EXPECT_EQ(testing_support::await(dialogs.input(request)), std::nullopt);

    dialogs.cancelInput();
    EXPECT_EQ(testing_support::await(dialogs.input(request)), std::nullopt);
    // Cancelled requests leave a record too, so three requests give three records.
    EXPECT_EQ(dialogs.inputRecords().size(), 3);
}

} // namespace
