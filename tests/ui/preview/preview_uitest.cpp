// The code editor and the previews through QmlPreviewPresenter, in a real
// window with real keys: typing, Ctrl+S through the save action, a failing
// save that keeps the editor and its text, the unsaved-changes question, the
// zoom keys, the line count, copy, and the image preview's zoom. Screenshots
// of each window in both themes go to the test artefacts.
#include "../look/quickscene.h"
#include "shared/preview/qmlpreviewpresenter.h"
#include "testsupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlProperty>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using testing_support::waitUntil;

namespace {

// The window is empty on purpose: the presenter puts its dialogs into it. setDark is the only
// thing the tests call in it by name.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 1100; height: 760
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    function setDark(value) { VXTheme.isDarkMode = value }
}
)";

// GoogleTest builds the fixture anew for each test, so every test has its own window and presenter
// and no dialog is carried over.
class PreviewUiTest : public ::testing::Test
{
protected:
    QuickScene scene{kScene};
    // Declared after the scene and so destroyed before it. The window is fetched through the
    // lambda when the presenter asks, not when the fixture is built.
    QmlPreviewPresenter presenter{[this] { return scene.window(); }};

    // Searches by QObject parent, since a dialog is a popup and not an item; gives null when there
    // is none. Used for the dialog's own properties such as "modified", while what it shows is
    // found as items.
    QObject *dialog(const char *name) const
    {
        return scene.window()->contentItem()->findChild<QObject *>(QString::fromLatin1(name));
    }
    // Looks the item up again at each try, because dialogs create their content after the call
    // that opens them. Null when nothing by that name turned up before the wait ran out.
    QQuickItem *waitForItem(const char *name)
    {
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = scene.findItem(QString::fromLatin1(name))) != nullptr && item->isVisible(); });
        return item;
    }
    // A missing item gives an empty string, so a wait on a text can start before the item exists.
    // It also means that an empty result does not prove the item is there.
    QString textOf(const char *name) const
    {
        QQuickItem *item = scene.findItem(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }
    void setDark(bool dark)
    {
        QMetaObject::invokeMethod(scene.window(), "setDark", Q_ARG(QVariant, dark));
        testing_support::spin(std::chrono::milliseconds(300)); // the theme's colour animation
    }
    void screenshot(const QString &name)
    {
        // Lets the window handle pending events first, so that the picture holds the latest
        // change.
        QTest::qWait(50);
        scene.window()->grabWindow().save(testing_support::artifactDir() + QLatin1Char('/') + name + ".png");
    }
    // Sends real key presses to the window, so the text lands in whatever has the focus; callers
    // wait for that first. A line break is sent as Return, and other characters go through
    // Latin-1, so keep the text to plain ASCII.
    void typeText(const QString &text)
    {
        for (const QChar c : text) {
            if (c == QLatin1Char('\n')) scene.key(Qt::Key_Return);
            else QTest::keyClick(scene.window(), c.toLatin1());
        }
    }
};

// One editor lives through the whole test: typing, a save that throws, a save that works, zooming,
// and a close that is first cancelled and then confirmed. Each part relies on the state the one
// before left behind.
TEST_F(PreviewUiTest, EditorSavesWithCtrlSKeepsTheTextWhenSavingFailsAndAsksBeforeDiscarding)
{
    ASSERT_TRUE(scene.loaded());
    QStringList savedTexts;
    int calls = 0;
    // Fails by exception on the first call and succeeds afterwards. Thrown inside a coroutine, the
    // exception is kept in the task and comes out where the task is awaited. The text is recorded
    // before the throw, so failed attempts count as well.
    PreviewPresenter::SaveAction save = [&](QString text) -> QCoro::Task<bool> {
        ++calls;
        savedTexts.append(text);
        if (calls == 1) throw std::runtime_error("disk full");
        co_return true;
    };
    // Turns true only when the awaited editor task has finished, which is how the test learns that
    // the editor was really closed and not just hidden.
    bool closed = false;
    // The lambda is kept in a variable because a coroutine lambda reads its captures from the
    // lambda object, not from its own frame. Calling a temporary one would leave the coroutine
    // with dead captures after its first suspension.
    auto flow = [&]() -> QCoro::Task<void> {
        auto editing = presenter.openEditor(QStringLiteral("main.py"), QStringLiteral("def f(x):\n    return x\n"), save);
        co_await std::move(editing);
        closed = true;
    };
    // Starts at once and returns at the first suspension, with the editor being open; the test
    // then drives it from outside.
    auto running = flow();

    QQuickItem *code = waitForItem("editorCode");
    ASSERT_NE(code, nullptr);
    QObject *editor = dialog("codeEditorDialog");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(code->property("highlighted").toBool());
    // The count is the number of line breaks plus one: two breaks give 3, and after typing one
    // more line there are three breaks and 4 lines.
    EXPECT_EQ(textOf("editorLineCount"), "3 lines");
    EXPECT_FALSE(editor->property("modified").toBool());
    EXPECT_FALSE(scene.findItem("editorSaveButton")->isEnabled());

    // Type at the end.
    QQuickItem *text = scene.findItem("codeText");
    // Keys sent before the text has the focus would go elsewhere and be lost.
    ASSERT_TRUE(waitUntil([&] { return text->hasActiveFocus(); }));
    // Ctrl+End puts the cursor behind the last line break, so the typed line is appended instead
    // of landing at the start.
    scene.key(Qt::Key_End, Qt::ControlModifier);
    typeText("print(f(1))\n");
    const QString typed = QStringLiteral("def f(x):\n    return x\nprint(f(1))\n");
    EXPECT_EQ(text->property("text").toString(), typed);
    EXPECT_TRUE(editor->property("modified").toBool());
    EXPECT_TRUE(waitForItem("modifiedBadge"));
    EXPECT_EQ(textOf("editorLineCount"), "4 lines");
    screenshot("editor-light");

    // The first save throws: the message says why, the editor stays open with the text.
    scene.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return textOf("editorMessage").contains("disk full"); }));
    EXPECT_EQ(textOf("editorMessage"), "Error saving file: disk full");
    EXPECT_EQ(savedTexts, QStringList{typed});
    EXPECT_FALSE(closed);
    EXPECT_EQ(text->property("text").toString(), typed);
    // Still modified, so the text can be saved again, and no longer saving, so that the second
    // Ctrl+S is not held back by the first.
    EXPECT_TRUE(editor->property("modified").toBool());
    EXPECT_FALSE(editor->property("saving").toBool());
    screenshot("editor-save-error-light");

    // The second one works.
    scene.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return textOf("editorMessage") == "File saved successfully"; }));
    // One call that threw and one that worked.
    EXPECT_EQ(savedTexts.size(), 2);
    EXPECT_FALSE(editor->property("modified").toBool());
    EXPECT_FALSE(scene.findItem("editorSaveButton")->isEnabled());

    // Zoom keys.
    const int size = text->property("font").value<QFont>().pixelSize();
    EXPECT_EQ(size, 13);
    scene.key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(text->property("font").value<QFont>().pixelSize(), size);
    scene.key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(text->property("font").value<QFont>().pixelSize(), size);
    scene.key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(text->property("font").value<QFont>().pixelSize(), size);
    scene.key(Qt::Key_0, Qt::ControlModifier);

    setDark(true);
    screenshot("editor-dark");
    setDark(false);

    // Unsaved changes: Escape asks; Cancel keeps the editor, Discard closes it.
    typeText("#");
    EXPECT_TRUE(editor->property("modified").toBool());
    scene.key(Qt::Key_Escape);
    QQuickItem *cancel = waitForItem("cancelButton");
    ASSERT_NE(cancel, nullptr);
    screenshot("editor-unsaved-question-light");
    scene.click(cancel);
    // The question must be gone before the close icon is clicked, as it would otherwise lie over
    // the editor and take the click.
    ASSERT_TRUE(waitUntil([&] { return scene.findItem("cancelButton") == nullptr; }));
    EXPECT_FALSE(closed);
    // The close icon takes the same way as Escape: with unsaved text it asks first.
    scene.click(scene.findItem("editorCloseIcon"));
    QQuickItem *discard = waitForItem("confirmButton");
    ASSERT_NE(discard, nullptr);
    scene.click(discard);
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    // Still the two earlier saves: discarding must not call the action.
    EXPECT_EQ(savedTexts.size(), 2);
}

// The counterpart of the test above: once a save has succeeded, closing goes through without the
// question.
TEST_F(PreviewUiTest, ClosingAfterSavingAsksNothing)
{
    ASSERT_TRUE(scene.loaded());
    PreviewPresenter::SaveAction save = [](QString) -> QCoro::Task<bool> { co_return true; };
    bool closed = false;
    auto flow = [&]() -> QCoro::Task<void> {
        auto editing = presenter.openEditor(QStringLiteral("notes.txt"), QStringLiteral("a"), save);
        co_await std::move(editing);
        closed = true;
    };
    auto running = flow();
    QQuickItem *text = waitForItem("codeText");
    ASSERT_TRUE(waitUntil([&] { return text->hasActiveFocus(); }));
    scene.key(Qt::Key_End, Qt::ControlModifier);
    typeText("b");
    scene.click(scene.findItem("editorSaveButton"));
    // The click only starts the save. Closing before "modified" is cleared would bring up the
    // question this test says must not appear.
    ASSERT_TRUE(waitUntil([&] { return !dialog("codeEditorDialog")->property("modified").toBool(); }));
    scene.click(scene.findItem("editorCloseButtonFooter"));
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    // Checked after the editor has closed, so a question left on the screen would be found.
    EXPECT_EQ(scene.findItem("confirmButton"), nullptr);
}

// The editor may hold the text with other line ends than the file. Opening must still not count as
// a change, and saving must bring the file's own line ends back.
TEST_F(PreviewUiTest, WindowsLineEndingsAreNotAChangeAndAreSavedBack)
{
    ASSERT_TRUE(scene.loaded());
    QStringList saved;
    PreviewPresenter::SaveAction save = [&](QString text) -> QCoro::Task<bool> {
        saved.append(text);
        co_return true;
    };
    bool closed = false;
    auto flow = [&]() -> QCoro::Task<void> {
        auto editing = presenter.openEditor(QStringLiteral("win.ini"), QStringLiteral("a=1\r\nb=2\r\n"), save);
        co_await std::move(editing);
        closed = true;
    };
    auto running = flow();
    QQuickItem *text = waitForItem("codeText");
    ASSERT_NE(text, nullptr);
    QObject *editor = dialog("codeEditorDialog");
    EXPECT_FALSE(editor->property("modified").toBool());
    // Each CR LF pair counts as one break: two pairs, three lines.
    EXPECT_EQ(textOf("editorLineCount"), "3 lines");
    ASSERT_TRUE(waitUntil([&] { return text->hasActiveFocus(); }));
    scene.key(Qt::Key_End, Qt::ControlModifier);
    typeText("c=3");
    scene.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return saved.size() == 1; }));
    // Both old breaks come back as CR LF, and nothing is added after the new last line, which was
    // typed without one.
    EXPECT_EQ(saved.first(), "a=1\r\nb=2\r\nc=3");
    // Closing after the save asks nothing.
    scene.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return closed; }));
}

TEST_F(PreviewUiTest, TextPreviewCountsLinesCopiesAndHandsOverToTheEditor)
{
    ASSERT_TRUE(scene.loaded());
    int downloads = 0;
    int edits = 0;
    // The size 4 is the length of "a\nb\n". The two callbacks only count, so the test can see that
    // each button calls its own one.
    presenter.showTextPreview(QStringLiteral("deploy.sh"), QStringLiteral("a\nb\n"), 4, [&] { ++downloads; },
                              [&] { ++edits; });
    ASSERT_NE(waitForItem("previewCode"), nullptr);
    EXPECT_EQ(textOf("previewLineCount"), "3 lines");
    EXPECT_TRUE(scene.findItem("previewCode")->property("highlighted").toBool());
    scene.click(scene.findItem("previewCopyButton"));
    // The whole text is copied, including the last line break.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\nb\n");
    EXPECT_EQ(textOf("previewCopiedMessage"), "Content copied to clipboard");
    scene.click(scene.findItem("previewDownloadButton"));
    EXPECT_EQ(downloads, 1);
    EXPECT_NE(scene.findItem("previewCode"), nullptr); // download leaves it open
    screenshot("text-preview-light");
    setDark(true);
    screenshot("text-preview-dark");
    setDark(false);
    scene.click(scene.findItem("previewEditButton"));
    // Edit both calls its callback and closes the preview. Waiting for the two together leaves
    // open which comes first.
    EXPECT_TRUE(waitUntil([&] { return edits == 1 && scene.findItem("previewCode") == nullptr; }));
}

// Makes a real PNG in memory, so the test needs no picture file: a filled ellipse in the middle,
// half as wide and high as the image. For 640 by 480 that is a 320 by 240 ellipse starting at
// (160, 120).
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor("#3b82f6"));
    QPainter painter(&image);
    painter.setBrush(QColor("#f59e0b"));
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    // Ended by hand, so that painting on the image is over before it is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(PreviewUiTest, ImagePreviewShowsItsSizeAndZoomsWithTheKeys)
{
    ASSERT_TRUE(scene.loaded());
    const QByteArray png = pngOf(640, 480);
    presenter.showImagePreview(QStringLiteral("photo.png"), png.size(), png, {});
    // Only the beginning is compared, since the file size behind the bullet depends on how the PNG
    // was compressed. The dimensions come from the decoded picture; the caller never passes them.
    ASSERT_TRUE(waitUntil([&] { return textOf("imageSubtitle").startsWith("640 × 480 • "); }))
        << textOf("imageSubtitle").toStdString();
    EXPECT_EQ(textOf("zoomPercent"), "100%");
    EXPECT_EQ(scene.findItem("imageDownloadButton"), nullptr); // no download action given
    screenshot("image-preview-light");
    const struct
    {
        Qt::Key key;
        const char *percent;
    } steps[] = {{Qt::Key_Equal, "125%"}, {Qt::Key_Plus, "156%"}, {Qt::Key_0, "100%"}, {Qt::Key_Minus, "80%"}};
    for (const auto &step : steps) {
        // Plain keys here, while the editor needs Ctrl with them because it takes typed text.
        scene.key(step.key);
        EXPECT_EQ(textOf("zoomPercent"), step.percent);
    }
    setDark(true);
    screenshot("image-preview-dark");
    setDark(false);
    scene.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return scene.findItem("previewImage") == nullptr; }));

    // Bytes that are no image: the error view.
    presenter.showImagePreview(QStringLiteral("broken.png"), 5, QByteArray("hello"), {});
    ASSERT_NE(waitForItem("imageError"), nullptr);
    screenshot("image-preview-broken-light");
    scene.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return scene.findItem("imageError") == nullptr; }));
}

TEST_F(PreviewUiTest, CompactWindowsGetFullPages)
{
    ASSERT_TRUE(scene.loaded());
    scene.window()->resize(420, 760);
    // Dialogs choose their layout by the window's size, so none is opened until the new width has
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return scene.window()->contentItem()->width() == 420; }));
    bool closed = false;
    // Only there because the presenter wants an action; nothing is typed in this test, so no save
    // is asked for.
    PreviewPresenter::SaveAction save = [](QString) -> QCoro::Task<bool> { co_return false; };
    auto flow = [&]() -> QCoro::Task<void> {
        auto editing = presenter.openEditor(QStringLiteral("app.js"), QStringLiteral("const a = 1;\n"), save);
        co_await std::move(editing);
        closed = true;
    };
    auto running = flow();
    QQuickItem *code = waitForItem("editorCode");
    ASSERT_NE(code, nullptr);
    QObject *editor = dialog("codeEditorDialog");
    EXPECT_TRUE(editor->property("compact").toBool());
    EXPECT_EQ(editor->property("width").toInt(), 420);
    // The compact layout has its save control under another name than the wide one's
    // editorSaveButton.
    EXPECT_NE(scene.findItem("editorSaveAction"), nullptr);
    screenshot("editor-compact-light");
    setDark(true);
    screenshot("editor-compact-dark");
    setDark(false);
    // The text is unchanged, so this closes without a question.
    scene.click(scene.findItem("editorCloseButton"));
    EXPECT_TRUE(waitUntil([&] { return closed; }));
}

} // namespace
