// The kit's confirm and input dialogs, driven through the presenter that C++
// flows use and through their QML show() promises, with real key and mouse
// input in a window.
#include "l10n/applocalizations.h"
#include "quickscene.h"
#include "shared/controls/qmldialogpresenter.h"
#include "testsupport.h"

#include <QQmlProperty>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// The string "unset" marks a promise that has not resolved yet, so a test can tell waiting from an
// answer of false. The validator returns the error text, or an empty string to accept: "ab" has
// two characters and gives "Too short", "abc" has three and passes.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 900; height: 700
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    property var outcome: "unset"
    function askConfirm() { confirm.show().then(v => outcome = v) }
    function askName() { input.show().then(v => outcome = v) }
    VXConfirmDialog {
        id: confirm; objectName: "qmlConfirm"
        iconName: "delete"; title: "Delete?"; message: "Gone for good."; confirmLabel: "Delete"
    }
    VXInputDialog {
        id: input; objectName: "qmlInput"
        title: "Name"; label: "Name"; hint: "hint"; confirmLabel: "Save"
        validator: t => t.length < 3 ? "Too short" : ""
    }
}
)";

class DialogsTest : public ::testing::Test
{
protected:
    // Declared before the presenter because members are destroyed in reverse order: the
    // presenter's callback reads the scene, so the scene has to go last.
    QuickScene scene{kScene};
    // The presenter gets a callback instead of a window pointer, and the callback asks the scene
    // for its window whenever it is called.
    QmlDialogPresenter presenter{[this] { return scene.window(); }};

    // Waits for an open dialog's button (the dialog's enter transition runs meanwhile).
    QQuickItem *waitForButton(const char *name)
    {
        // The predicate stores its latest lookup here, so the pointer returned comes from the last
        // poll. It is null when that poll found no visible item of this name.
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = scene.findItem(QString::fromLatin1(name))) != nullptr && item->isEnabled(); });
        return item;
    }
    // Waits until the named item (or something inside it) has the keyboard focus.
    bool waitForFocus(const char *name)
    {
        // The item is looked up again at every poll, since it may not exist yet when the wait
        // begins.
        return waitUntil([&] {
            QQuickItem *item = scene.findItem(QString::fromLatin1(name));
            return item && item->hasActiveFocus();
        });
    }
    // Confirm and input dialogs both name their button confirmButton, so one lookup covers the
    // two. A dialog that still exists but is hidden counts as closed, because findItem skips
    // invisible items. The choice dialog has other button names and needs its own check.
    bool noDialogOpen() { return scene.findItem(QStringLiteral("confirmButton")) == nullptr; }
};

// Filled in by a coroutine and polled by the test. For input and choice dialogs T is itself an
// optional, which gives two levels: an empty outer value means no answer has arrived, while an
// empty inner one means the dialog was left without an answer.
template <typename T> struct Outcome
{
    std::optional<T> value;
    // Set after the value, so a test that sees true here can read the value.
    bool done = false;
};

TEST_F(DialogsTest, ConfirmClosedWithEscapeIsFalse)
{
    ASSERT_TRUE(scene.loaded());
    Outcome<bool> outcome;
    // (Requests are built before co_await: g++ 12 mishandles temporaries inside it.)
    const ConfirmDialogRequest request{"delete", "Delete file?", "It is removed.", "Delete"};
    // The closure is kept in a named variable because a coroutine's captures live in the closure
    // object and not in its own frame. Calling a temporary lambda would leave dangling references
    // once the flow suspends.
    auto flow = [&]() -> QCoro::Task<void> {
        outcome.value = co_await presenter.confirm(request);
        outcome.done = true;
    };
    // A QCoro task starts running when it is called, so this opens the request and comes back at
    // the first suspension. The waits below then let the dialog appear and answer.
    auto task = flow();
    ASSERT_NE(waitForButton("confirmButton"), nullptr);
    // The dialog is up and nobody has answered, so the flow must still be suspended.
    EXPECT_FALSE(outcome.done);

    // A key event goes to the item with the focus, so Escape sent before the dialog has taken it
    // could miss the dialog.
    ASSERT_TRUE(waitForFocus("confirmButton"));
    scene.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    // An empty optional does not equal false, so this also proves that an answer was stored.
    EXPECT_EQ(outcome.value, false);
    // The answer and the disappearance of the dialog are separate events, so each has its own
    // wait.
    EXPECT_TRUE(waitUntil([&] { return noDialogOpen(); }));
}

TEST_F(DialogsTest, ConfirmButtonIsTrueAndCancelIsFalse)
{
    ASSERT_TRUE(scene.loaded());
    // Both passes use the same presenter, which also shows that it can ask again after a dialog
    // has been answered.
    for (const auto &[button, expected] : {std::pair{"confirmButton", true}, std::pair{"cancelButton", false}}) {
        Outcome<bool> outcome;
        // The order is icon name, title, message, confirm label. Only the title is given, so the
        // dialog must also work with the other three empty.
        const ConfirmDialogRequest request{"", "Stop process?", "", ""};
        auto flow = [&]() -> QCoro::Task<void> {
            outcome.value = co_await presenter.confirm(request);
            outcome.done = true;
        };
        auto task = flow();
        QQuickItem *item = waitForButton(button);
        ASSERT_NE(item, nullptr) << button;
        scene.click(item);
        ASSERT_TRUE(waitUntil([&] { return outcome.done; })) << button;
        EXPECT_EQ(outcome.value, expected) << button;
        // The next pass looks for buttons of the same names, so the old dialog has to be gone or
        // its button could be found and clicked instead.
        ASSERT_TRUE(waitUntil([&] { return noDialogOpen(); }));
    }
}

TEST_F(DialogsTest, ConfirmDismissedByClickOutsideIsFalse)
{
    ASSERT_TRUE(scene.loaded());
    Outcome<bool> outcome;
    const ConfirmDialogRequest request{"", "Leave?", "", ""};
    auto flow = [&]() -> QCoro::Task<void> {
        outcome.value = co_await presenter.confirm(request);
        outcome.done = true;
    };
    auto task = flow();
    ASSERT_NE(waitForButton("confirmButton"), nullptr);
    // The point is in window coordinates, near the top left corner of the 900 by 700 window and
    // away from the dialog. The wait above matters: a click before the dialog is open would
    // dismiss nothing.
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    EXPECT_EQ(outcome.value, false);
}

TEST_F(DialogsTest, InputValidatorKeepsTheDialogOpenWithItsError)
{
    ASSERT_TRUE(scene.loaded());
    Outcome<std::optional<QString>> outcome;
    // Records each text handed to the validator, so the test can check when it is called as well
    // as what it decides.
    QStringList validated;
    InputDialogRequest request;
    request.title = QStringLiteral("Rename");
    request.label = QStringLiteral("New name");
    request.initialValue = QStringLiteral("old.txt");
    // A returned text is the error to show and keeps the dialog open; nullopt accepts the input.
    request.validator = [&](const QString &text) -> std::optional<QString> {
        validated << text;
        if (text.contains(u'/')) return QStringLiteral("A name cannot contain /");
        return std::nullopt;
    };
    auto flow = [&]() -> QCoro::Task<void> {
        outcome.value = co_await presenter.input(request);
        outcome.done = true;
    };
    auto task = flow();
    ASSERT_NE(waitForButton("confirmButton"), nullptr);
    ASSERT_TRUE(waitForFocus("inputField"));

    // The initial value is selected: typing replaces it.
    scene.type(QStringLiteral("a/b"));
    scene.key(Qt::Key_Return);
    QQuickItem *error = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (error = scene.findItem(QStringLiteral("errorText"))) != nullptr; }));
    EXPECT_EQ(QQmlProperty::read(error, QStringLiteral("text")).toString(), QStringLiteral("A name cannot contain /"));
    EXPECT_FALSE(outcome.done);
    // Three characters were typed but there is a single entry, so the validator ran when Return
    // submitted the text and not on every keystroke.
    EXPECT_EQ(validated, QStringList{QStringLiteral("a/b")});

    // Editing clears the error; a valid name closes the dialog with it.
    scene.key(Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A has just selected the refused text, so this replaces it. Added to the end instead, it
    // would make "a/bnew.txt" and be refused again for its slash.
    scene.type(QStringLiteral("new.txt"));
    // An error item that is merely hidden also satisfies this, because the lookup sees visible
    // items only.
    EXPECT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("errorText")) == nullptr; }));
    scene.click(scene.findItem(QStringLiteral("confirmButton")));
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.value.has_value());
    // The outer optional was checked above. This comparison also fails if the inner one is empty,
    // as it would be after a cancel.
    EXPECT_EQ(*outcome.value, QStringLiteral("new.txt"));
}

TEST_F(DialogsTest, TheRequestReachesTheDialogByName)
{
    ASSERT_TRUE(scene.loaded());
    // Every field of the request where the dialog shows it; the field is obscured.
    InputDialogRequest request;
    request.title = QStringLiteral("Unlock key");
    request.label = QStringLiteral("Pass phrase");
    request.hint = QStringLiteral("for id_ed25519");
    request.confirmLabel = QStringLiteral("Unlock");
    request.initialValue = QStringLiteral("start");
    request.message = QStringLiteral("The key is protected.");
    request.obscureText = true;
    Outcome<std::optional<QString>> outcome;
    auto flow = [&]() -> QCoro::Task<void> {
        outcome.value = co_await presenter.input(request);
        outcome.done = true;
    };
    auto task = flow();
    // Once this button is enabled the dialog is open, so the lookups that follow need no wait of
    // their own.
    QQuickItem *confirm = waitForButton("confirmButton");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(QQmlProperty::read(confirm, QStringLiteral("text")).toString(), QStringLiteral("Unlock"));
    QQuickItem *field = scene.findItem(QStringLiteral("inputField"));
    ASSERT_NE(field, nullptr);
    // The dialog is found from its field by climbing the QObject parents up to the first object
    // with an answered(QVariant) signal. No object name is needed, but the signature has to match
    // exactly, and the loop ends with null if no ancestor has the signal.
    QObject *dialog = field;
    while (dialog && dialog->metaObject()->indexOfSignal("answered(QVariant)") < 0) dialog = dialog->parent();
    ASSERT_NE(dialog, nullptr);
    // Pairs each dialog property with the request field it should carry. The names differ in one
    // case: the initial value arrives as "text".
    const std::pair<const char *, QString> shown[] = {{"title", request.title},
                                                      {"label", request.label},
                                                      {"hint", request.hint},
                                                      {"message", request.message},
                                                      {"text", request.initialValue}};
    for (const auto &[name, expected] : shown)
        EXPECT_EQ(QQmlProperty::read(dialog, QString::fromLatin1(name)).toString(), expected) << name;
    // The request's obscureText shows up on the field itself, under the name obscurable.
    EXPECT_TRUE(QQmlProperty::read(field, QStringLiteral("obscurable")).toBool());
    ASSERT_TRUE(waitForFocus("inputField"));
    scene.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
    // The second dialog below also has a confirmButton, so the first must be gone before that name
    // is looked up again.
    ASSERT_TRUE(waitUntil([&] { return noDialogOpen(); }));

    // Without a confirm label, the catalogue's.
    AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
    Outcome<bool> confirmed;
    // The empty last field asks for the default caption. The locale was set to English just
    // before, so the expected "Confirm" does not depend on the language of the machine.
    const ConfirmDialogRequest plain{"", "Stop?", "", ""};
    auto ask = [&]() -> QCoro::Task<void> {
        confirmed.value = co_await presenter.confirm(plain);
        confirmed.done = true;
    };
    auto asked = ask();
    QQuickItem *button = waitForButton("confirmButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(QQmlProperty::read(button, QStringLiteral("text")).toString(), QStringLiteral("Confirm"));
    ASSERT_TRUE(waitForFocus("confirmButton"));
    scene.key(Qt::Key_Escape);
    // The suspended flow holds references to this test's locals, so the dialog is answered before
    // they go out of scope.
    ASSERT_TRUE(waitUntil([&] { return confirmed.done; }));
}

TEST_F(DialogsTest, InputCancelledOrEscapedGivesNothing)
{
    ASSERT_TRUE(scene.loaded());
    // The two ways out share one loop because they must give the same result.
    for (const bool useEscape : {false, true}) {
        Outcome<std::optional<QString>> outcome;
        // Only title and label are set; the remaining fields keep their defaults, so no validator
        // is supplied here.
        const InputDialogRequest request{QStringLiteral("New folder"), QStringLiteral("Name")};
        auto flow = [&]() -> QCoro::Task<void> {
            outcome.value = co_await presenter.input(request);
            outcome.done = true;
        };
        auto task = flow();
        QQuickItem *cancel = waitForButton("cancelButton");
        ASSERT_NE(cancel, nullptr);
        ASSERT_TRUE(waitForFocus("inputField"));
        // With text in the field, an empty result shows that leaving the dialog discards what was
        // typed.
        scene.type(QStringLiteral("typed"));
        if (useEscape)
            scene.key(Qt::Key_Escape);
        else
            scene.click(cancel);
        ASSERT_TRUE(waitUntil([&] { return outcome.done; }));
        ASSERT_TRUE(outcome.value.has_value());
        // The answer has arrived, as the outer optional shows, and it is "nothing", as the inner
        // one shows. An empty string would not pass.
        EXPECT_EQ(*outcome.value, std::nullopt) << (useEscape ? "escape" : "cancel");
        ASSERT_TRUE(waitUntil([&] { return noDialogOpen(); }));
    }
}

TEST_F(DialogsTest, WithoutAWindowTheAnswersAreNoAndNothing)
{
    // The cast gives the lambda a window pointer as its return type, where a bare nullptr would
    // make it nullptr_t.
    QmlDialogPresenter windowless{[] { return static_cast<QQuickWindow *>(nullptr); }};
    // With no window there is nobody to ask, so the flow must still finish, with the same answers
    // a refusal gives: false here and nullopt for the input.
    EXPECT_FALSE(testing_support::await(windowless.confirm({"", "Anyone?", "", ""})));
    EXPECT_EQ(testing_support::await(windowless.input({QStringLiteral("Anyone?")})), std::nullopt);
}

TEST_F(DialogsTest, QmlShowPromisesResolveLikeThePresenter)
{
    ASSERT_TRUE(scene.loaded());
    QObject *root = scene.root();
    // Reads the property afresh on each call, since the promise callback changes it at some later
    // moment.
    const auto outcome = [&] { return QQmlProperty::read(root, QStringLiteral("outcome")); };

    QMetaObject::invokeMethod(root, "askConfirm");
    ASSERT_NE(waitForButton("confirmButton"), nullptr);
    // Keys reach the dialog once it is open (it then focuses its confirm button).
    ASSERT_TRUE(waitForFocus("confirmButton"));
    scene.key(Qt::Key_Escape);
    // Comparing as text works for both kinds of answer: false reads as "false" and a name as
    // itself, and neither equals "unset".
    ASSERT_TRUE(waitUntil([&] { return outcome().toString() != QStringLiteral("unset"); }));
    EXPECT_EQ(outcome(), QVariant(false));
    ASSERT_TRUE(waitUntil([&] { return noDialogOpen(); }));

    // Pressing Return on the focused confirm button confirms.
    QQmlProperty::write(root, QStringLiteral("outcome"), QStringLiteral("unset"));
    // The outcome was put back to "unset" first; the wait below would otherwise pass at once on
    // the false left by the first question.
    QMetaObject::invokeMethod(root, "askConfirm");
    ASSERT_NE(waitForButton("confirmButton"), nullptr);
    ASSERT_TRUE(waitForFocus("confirmButton"));
    scene.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return outcome().toString() != QStringLiteral("unset"); }));
    EXPECT_EQ(outcome(), QVariant(true));
    ASSERT_TRUE(waitUntil([&] { return noDialogOpen(); }));

    // A JS validator: "ab" is refused, "abc" accepted.
    QQmlProperty::write(root, QStringLiteral("outcome"), QStringLiteral("unset"));
    QMetaObject::invokeMethod(root, "askName");
    ASSERT_NE(waitForButton("confirmButton"), nullptr);
    ASSERT_TRUE(waitForFocus("inputField"));
    scene.type(QStringLiteral("ab"));
    scene.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("errorText")) != nullptr; }));
    // The refusal shows an error but leaves the promise pending, so a caller hears nothing until a
    // value is accepted.
    EXPECT_EQ(outcome().toString(), QStringLiteral("unset"));
    // Nothing is selected after the refusal, so the letter is added to the "ab" still in the field
    // and the text becomes "abc", long enough for the validator.
    scene.type(QStringLiteral("c"));
    scene.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return outcome().toString() != QStringLiteral("unset"); }));
    EXPECT_EQ(outcome().toString(), QStringLiteral("abc"));
}

} // namespace

TEST_F(DialogsTest, ChoiceAnswersThePressedButtonsIndexAndEscapeIsNothing)
{
    ASSERT_TRUE(scene.loaded());
    ChoiceDialogRequest request;
    request.title = QStringLiteral("Replace existing file?");
    request.message = QStringLiteral("\"a.txt\" already exists.");
    request.buttons = QStringList{QStringLiteral("Cancel"), QStringLiteral("Skip"), QStringLiteral("Replace all"),
                                  QStringLiteral("Replace")};
    // Counted from zero, so this is "Replace", the button checked below as choiceButton3.
    request.filledIndex = 3;
    // Each pair is a button to press and the answer expected. The empty name stands for Escape,
    // which gives nullopt; that differs from pressing "Cancel", which is a real button and answers
    // 0.
    for (const auto &[button, expected] :
         {std::pair{"choiceButton2", std::optional<int>(2)}, std::pair{"choiceButton0", std::optional<int>(0)},
          std::pair{"", std::optional<int>()}}) {
        Outcome<std::optional<int>> outcome;
        auto flow = [&]() -> QCoro::Task<void> {
            outcome.value = co_await presenter.choose(request);
            outcome.done = true;
        };
        auto task = flow();
        QQuickItem *filled = waitForButton("choiceButton3");
        ASSERT_NE(filled, nullptr);
        EXPECT_EQ(QQmlProperty::read(filled, QStringLiteral("text")).toString(), QStringLiteral("Replace"));
        EXPECT_TRUE(QQmlProperty::read(filled, QStringLiteral("filled")).toBool());
        // Button 1 is not the filled one, which shows that the highlight follows filledIndex and
        // is not given to every button.
        EXPECT_FALSE(QQmlProperty::read(waitForButton("choiceButton1"), QStringLiteral("filled")).toBool());
        // The name is a plain C string, so it is wrapped to compare its contents; comparing two
        // pointers would compare addresses.
        if (std::string(button).empty()) {
            ASSERT_TRUE(waitForFocus("choiceButton3"));
            scene.key(Qt::Key_Escape);
        } else {
            scene.click(waitForButton(button));
        }
        ASSERT_TRUE(waitUntil([&] { return outcome.done; })) << button;
        ASSERT_TRUE(outcome.value.has_value());
        EXPECT_EQ(*outcome.value, expected) << button;
        // noDialogOpen() looks for confirmButton, which is not the name used here, so the wait
        // watches one of this dialog's own buttons.
        ASSERT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("choiceButton3")) == nullptr; }));
    }
}
