// The scripted presenter others' tests answer the editor with: a scripted
// editor saves and closes by itself; an unscripted one waits for the test,
// and a throwing save leaves it open with the error recorded.
#include "scriptedpreviewpresenter.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ScriptedPreviewPresenter, AScriptedEditorSavesInTurnThenCloses)
{
    ScriptedPreviewPresenter previews;
    QStringList received;
    // The return value stands for the server's answer: "refused" yields false and other text
    // yields true, so one action covers both outcomes.
    PreviewPresenter::SaveAction save = [&](QString text) -> QCoro::Task<bool> {
        received.append(text);
        co_return text != "refused";
    };
    // The script has to be queued before openEditor, which then plays it without further help from
    // the test.
    previews.scriptEditor({"refused", "second"});
    testing_support::await(previews.openEditor("a.py", "first", save));
    ASSERT_EQ(previews.editors.size(), 1);
    const auto &editor = *previews.editors[0];
    EXPECT_EQ(editor.fileName, "a.py");
    EXPECT_EQ(editor.initialText, "first");
    // The initial text is not saved on opening; only the scripted texts reach the action.
    EXPECT_EQ(received, QStringList({"refused", "second"}));
    ASSERT_EQ(editor.saves.size(), 2);
    EXPECT_FALSE(editor.saves[0].saved);
    EXPECT_TRUE(editor.saves[1].saved);
    EXPECT_EQ(editor.savedText, "second");
    EXPECT_FALSE(editor.open);
}

TEST(ScriptedPreviewPresenter, AnUnscriptedEditorWaitsForTheTestAndSurvivesAThrowingSave)
{
    ScriptedPreviewPresenter previews;
    int calls = 0;
    PreviewPresenter::SaveAction save = [&](QString) -> QCoro::Task<bool> {
        // The counter makes the first save throw and the second succeed, so the same text can be
        // tried twice.
        if (++calls == 1) throw std::runtime_error("Permission denied");
        co_return true;
    };
    bool closed = false;
    // The closure is kept in a named variable because a coroutine lambda reaches its captures
    // through the closure, which must outlive the suspended flow.
    auto flow = [&]() -> QCoro::Task<void> {
        auto editing = previews.openEditor("b.sh", "echo", save);
        co_await std::move(editing);
        closed = true;
    };
    // A QCoro task starts running when called, so the editor is already registered when flow()
    // returns, with the flow suspended until the editor closes.
    auto running = flow();
    ASSERT_EQ(previews.editors.size(), 1);
    const auto failed = testing_support::await(previews.save(0, "echo 1"));
    EXPECT_EQ(failed.error, "Permission denied");
    EXPECT_TRUE(previews.editors[0]->open);
    // A failed save does not move the saved baseline, so "echo 1" still counts as a change from
    // "echo".
    EXPECT_TRUE(previews.editors[0]->isModified("echo 1"));
    const auto saved = testing_support::await(previews.save(0, "echo 1"));
    EXPECT_TRUE(saved.saved);
    EXPECT_FALSE(previews.editors[0]->isModified("echo 1"));
    // Runs the event loop for a while, so that a flow wrongly resumed by the successful save would
    // have time to set closed.
    testing_support::spin(std::chrono::milliseconds(20));
    EXPECT_FALSE(closed);
    previews.close(0);
    EXPECT_TRUE(testing_support::waitUntil([&] { return closed; }));
}

} // namespace
