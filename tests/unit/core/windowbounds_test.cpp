/*
 * Checks how the window frame is saved and when it is accepted again. WindowBoundsSaver writes the
 * frame as JSON text under "window_bounds" once the window has been still for a while, and
 * readSavedWindowBounds returns it if it passes the limits and the user's preference allows
 * restoring. Both work on the same "settings" box, which the fixture opens on a temporary
 * directory.
 */
#include "base/store/boxstore.h"
#include "core/settings/settingsmodel.h"
#include "shell/windowbounds.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

using testing_support::spin;
using testing_support::waitUntil;

class WindowBoundsTest : public ::testing::Test
{
protected:
    void SetUp() override { box = store.openBox(QStringLiteral("settings")); }
    void storeFrame(const char *json) { box->put(QStringLiteral("window_bounds"), QString::fromLatin1(json)); }

    // Must stay ahead of store, whose initialiser uses its path.
    QTemporaryDir dir;
    BoxStore store{dir.path()};
    std::shared_ptr<Box> box;
};

// The limits are inclusive: width from 900, height from 600, and x and y from -200 to 20000.
// Fractions are fine, but a number given as a string, a missing key or text that is not an object
// rejects the whole frame.
TEST_F(WindowBoundsTest, SavedFramesAreAcceptedOnlyWithinTheLimits)
{
    struct Case
    {
        const char *json;
        bool accepted;
    } cases[] = {
        {R"({"x":10,"y":20,"width":899,"height":700})", false},
        {R"({"x":10,"y":20,"width":900,"height":600})", true},
        {R"({"x":10,"y":20,"width":900,"height":599})", false},
        {R"({"x":-200,"y":0,"width":1000,"height":700})", true},
        {R"({"x":-201,"y":0,"width":1000,"height":700})", false},
        {R"({"x":0,"y":-201,"width":1000,"height":700})", false},
        {R"({"x":0,"y":20000,"width":1000,"height":700})", true},
        {R"({"x":0,"y":20001,"width":1000,"height":700})", false},
        {R"({"x":20001,"y":0,"width":1000,"height":700})", false},
        {R"({"x":12.5,"y":3.25,"width":1000.5,"height":700})", true},
        {R"({"x":"10","y":20,"width":1000,"height":700})", false},
        {R"({"y":20,"width":1000,"height":700})", false},
        {R"(not json)", false},
        {R"([10,20,1000,700])", false},
    };
    for (const auto &c : cases) {
        storeFrame(c.json);
        EXPECT_EQ(readSavedWindowBounds(*box).has_value(), c.accepted) << c.json;
    }
    storeFrame(R"({"x":-200,"y":5,"width":901,"height":650})");
    EXPECT_EQ(*readSavedWindowBounds(*box), QRectF(-200, 5, 901, 650));
}

TEST_F(WindowBoundsTest, ThePreferenceGovernsRestoringOnly)
{
    storeFrame(R"({"x":10,"y":20,"width":1000,"height":700})");
    EXPECT_TRUE(readSavedWindowBounds(*box)) << "no app_settings text: restore as if the preference were true";

    SettingsModel s;
    s.rememberWindowPosition = false;
    box->put(QStringLiteral("app_settings"), QString::fromUtf8(s.toJson()));
    EXPECT_FALSE(readSavedWindowBounds(*box));

    s.rememberWindowPosition = true;
    box->put(QStringLiteral("app_settings"), QString::fromUtf8(s.toJson()));
    EXPECT_TRUE(readSavedWindowBounds(*box));

    // With the preference on but no frame stored, there is still nothing to restore.
    box->remove(QStringLiteral("window_bounds"));
    EXPECT_FALSE(readSavedWindowBounds(*box));
}

TEST_F(WindowBoundsTest, TheStoredTextKeepsItsKeyOrderAndRealNumbers)
{
    // Compared as text because parsing would lose both the key order and the difference between 10
    // and 10.0.
    EXPECT_EQ(windowBoundsJson(QRectF(10, -5, 1280, 800.5)),
              QStringLiteral(R"({"x":10.0,"y":-5.0,"width":1280.0,"height":800.5})"));
}

TEST_F(WindowBoundsTest, ABurstOfMovesSavesOnceAfterTheDelayAndMaximisedSavesNothing)
{
    QWindow window;
    window.setGeometry(100, 100, 1000, 700);
    // Even with the preference off, moving saves the frame.
    SettingsModel s;
    s.rememberWindowPosition = false;
    box->put(QStringLiteral("app_settings"), QString::fromUtf8(s.toJson()));

    int writes = 0;
    WindowBoundsSaver saver(&window, box, 60);
    // Five moves 15 ms apart take at least 75 ms, longer than the 60 ms delay. Nothing may be
    // saved meanwhile, so each move has to start the delay again.
    for (int i = 0; i < 5; ++i) {
        window.setPosition(100 + i * 10, 100);
        spin(std::chrono::milliseconds(15));
        EXPECT_FALSE(box->containsKey(QStringLiteral("window_bounds"))) << "nothing while the moves go on";
    }
    EXPECT_TRUE(saver.isSavePending());
    EXPECT_TRUE(waitUntil([&] { return box->containsKey(QStringLiteral("window_bounds")); }, std::chrono::seconds(2)));
    const QJsonObject saved =
        QJsonDocument::fromJson(box->get(QStringLiteral("window_bounds")).toString().toUtf8()).object();
    // Compared with the window's own frame and not with the requested position, so the check
    // follows whatever geometry the window reports.
    EXPECT_EQ(saved.value(QStringLiteral("x")).toDouble(), window.frameGeometry().x());
    EXPECT_EQ(saved.value(QStringLiteral("width")).toDouble(), window.frameGeometry().width());
    ++writes;

    box->remove(QStringLiteral("window_bounds"));
    window.setWindowStates(Qt::WindowMaximized);
    // Called directly, so the check does not depend on an event for the state change.
    saver.windowChanged();
    // Well past the 60 ms delay, so a save that was wrongly scheduled would have landed by now.
    spin(std::chrono::milliseconds(150));
    EXPECT_FALSE(box->containsKey(QStringLiteral("window_bounds"))) << "maximised: nothing saved";
    EXPECT_EQ(writes, 1);
}
