// TrustPromptDialog in a real (offscreen) window: every kind's texts and
// buttons, accept / decline / failed recording through the real dialog, and
// screenshots of an unknown and a changed host key in both themes (saved as
// artefacts and checked not to be blank).
#include "base/store/box.h"
#include "core/theme/vxfonts.h"
#include "core/trust/trustchallenge.h"
#include "engine/transferengine.h"
#include "fakeengine.h"
#include "l10n/applocalizations.h"
#include "serverstestfixture.h"
#include "shared/trust/qmltrustpromptpresenter.h"
#include "shell/compositionroot.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QtTest/QtTest>

using testing_support::waitUntil;

namespace {

// No dialog is declared here: the presenter brings it up inside this window. The canvas property
// hands the theme's current background to the C++ side, which compares screenshots with it.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 760; height: 820
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    property color canvas: VXTheme.canvasColor
    function setDark(value) { VXTheme.isDarkMode = value }
    VXSnackbarHost {}
}
)";

// Returns the first visible match in depth-first order. A hidden item hides its subtree from the
// search, so null means absent or not shown, and the tests use that to check that a button or row
// is missing.
QQuickItem *findBelow(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findBelow(child, name)) return found;
    return nullptr;
}

// The code and details must form a challenge that fromParts() accepts, because the result is
// dereferenced directly.
TrustChallenge challenge(const char *code, const char *details)
{
    return *TrustChallenge::fromParts(QString(code), QString(details));
}

const char *unknownKey =
    R"({"host":"files.example.org","port":22,"fingerprint":"SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8","keyType":"ssh-ed25519"})";
// Its "expected" value is the fingerprint of unknownKey, so the two constants describe one host
// before and after its key changed.
const char *changedKey =
    R"({"host":"files.example.org","port":22,"fingerprint":"SHA256:Zq4mNQ8cVGw3tXb5Yp1rLk0aHsDf7Je2uIo9PyTvRcE","expected":"SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8","keyType":"ssh-ed25519"})";
// The "bastion" flag is what sets this apart from an ordinary unknown key, and the port 2200 lets
// the tests see that the jump host's own address is shown and recorded.
const char *bastionKey =
    R"({"host":"jump.example.org","port":2200,"fingerprint":"SHA256:Zq4mNQ8cVGw3tXb5Yp1rLk0aHsDf7Je2uIo9PyTvRcE","keyType":"ssh-ed25519","bastion":true})";
// Subject and issuer are equal, as in a self-signed certificate. There is no "expected" value,
// although the CERT_MISMATCH case uses these details too.
const char *selfSigned =
    R"({"host":"ftp.example.org","port":21,"fingerprint":"SHA256:7F:3A:91","subject":"CN=ftp.example.org","issuer":"CN=ftp.example.org","reason":"self-signed certificate"})";

class TrustPromptDialogTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        engine = std::make_shared<FakeEngine>();
        // The fake has to be registered before the trusted hosts service is requested for the
        // presenter, since the tests look for accepted identities in this engine.
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        presenter = std::make_unique<QmlTrustPromptPresenter>(registry.get(trustedHostsProvider));
        AppLocalizations::instance().setPreferredLocale(QString("en"));
        VXFonts::install();
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.loadData(kScene, QUrl(QStringLiteral("qrc:/trust-test/Scene.qml")));
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override
    {
        // A test may end in the dark theme, so light is restored for the next one. The window is
        // null if SetUp() stopped before creating it.
        if (window) QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, false));
        RegistryTest::TearDown();
    }

    // Searches from the root item of the window, which also holds the overlay where dialogs are
    // drawn. The lookup is repeated on each call because items come and go as the dialog opens,
    // fails and closes.
    QQuickItem *item(const QString &name) const { return findBelow(window->contentItem(), name); }
    // A missing item reads as an empty string, so a comparison fails with a message instead of
    // crashing.
    QString text(const QString &name) const
    {
        QQuickItem *i = item(name);
        return i ? QQmlProperty::read(i, QStringLiteral("text")).toString() : QString();
    }
    void click(const QString &name)
    {
        QQuickItem *i = item(name);
        ASSERT_TRUE(i) << name.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }
    // Opens the dialog; the task completes when it answers.
    QCoro::Task<bool> open(const TrustChallenge &c)
    {
        // The task is handed back unfinished: it completes only when a button is clicked, so
        // awaiting it here would keep the test from ever reaching that click.
        auto task = presenter->show(QPointer<QObject>(window->contentItem()), c);
        EXPECT_TRUE(waitUntil([&] { return item("acceptButton") || item("closeButton"); }));
        testing_support::spin(std::chrono::milliseconds(300)); // opening transition
        return task;
    }
    // Whether some visible item shows exactly this text (the dialog's title).
    bool showsText(const QString &wanted) const { return showsTextBelow(window->contentItem(), wanted); }
    // Compares the whole string and stops at the first match. Hidden subtrees are skipped, so text
    // that exists but is not on screen does not count.
    static bool showsTextBelow(QQuickItem *item, const QString &wanted)
    {
        if (!item || !item->isVisible()) return false;
        // The property is looked up first because reading a missing one also gives an empty
        // string, which would match an empty wanted.
        if (item->metaObject()->indexOfProperty("text") >= 0 && QQmlProperty::read(item, "text").toString() == wanted)
            return true;
        for (QQuickItem *child : item->childItems())
            if (showsTextBelow(child, wanted)) return true;
        return false;
    }

    QQmlApplicationEngine qml;
    QQuickWindow *window = nullptr;
    std::shared_ptr<FakeEngine> engine;
    std::unique_ptr<QmlTrustPromptPresenter> presenter;
};

// Two measures that tell a drawn window from a blank one: the number of distinct colours, and the
// share of pixels that differ from the background, from 0 to 1.
struct ImageStats
{
    int colours = 0;
    double foreground = 0;
};

// Visits each pixel once, collecting its colour in a set and counting it if it is not the
// background. The image must not be empty, since its area is the divisor; the caller checks for a
// null image first.
ImageStats stats(const QImage &image, QRgb background)
{
    QSet<QRgb> colours;
    qint64 fg = 0;
    // Gives each pixel 32 bits, which is what allows a scan line to be read as an array of QRgb
    // below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            colours.insert(line[x]);
            // Alpha is forced to opaque on both sides so that only red, green and blue decide:
            // 0x00FAFAFA and 0xFFFAFAFA count as the same colour.
            if ((line[x] | 0xFF000000u) != (background | 0xFF000000u)) ++fg;
        }
    }
    // For an image of 760 by 820, which is 623200 pixels, 155800 pixels off the background give
    // 0.25. The casts to double keep the division from truncating and the area from overflowing.
    return {int(colours.size()), double(fg) / (double(rgb.width()) * rgb.height())};
}

} // namespace

TEST_F(TrustPromptDialogTest, EachKindShowsItsTitleBodyBlocksNoteAndButtons)
{
    // The title and button texts are compared whole, while body and note are only the beginnings
    // of longer texts.
    struct Case
    {
        const char *code;
        const char *details;
        const char *title;
        const char *body;
        const char *accept;
        bool expectedBlock;
        const char *note;
    };
    // The block with the expected fingerprint goes by the kind of challenge, not by the value:
    // CERT_MISMATCH must show it although selfSigned carries no "expected" field.
    const Case cases[] = {
        {"HOST_KEY_UNKNOWN", unknownKey, "Unknown server identity",
         "Varnex has not verified files.example.org:22 on this device yet.", "Accept and connect", false,
         "Accept only if this fingerprint matches"},
        {"HOST_KEY_MISMATCH", changedKey, "The server's identity has changed",
         "The key presented by files.example.org:22 is not the one you accepted before.", "Accept anyway", true,
         "Do not accept unless you know why the server changed."},
        {"CERT_UNTRUSTED", selfSigned, "Untrusted certificate",
         "The certificate presented by ftp.example.org:21 is not signed by an authority", "Accept and connect", false,
         "Accept only if this fingerprint matches"},
        {"CERT_MISMATCH", selfSigned, "The certificate has changed",
         "The certificate presented by ftp.example.org:21 is not the one you accepted before.", "Accept anyway", true,
         "Do not accept unless you know why the server changed."},
    };
    // The cases share one window, so each round has to close its dialog before the next one opens.
    for (const Case &c : cases) {
        auto task = open(challenge(c.code, c.details));
        EXPECT_TRUE(showsText(c.title)) << c.code;
        EXPECT_TRUE(text("trustBody").startsWith(c.body)) << c.code << ": " << text("trustBody").toStdString();
        EXPECT_EQ(text("acceptButton"), c.accept) << c.code;
        EXPECT_EQ(text("declineButton"), "Cancel") << c.code;
        EXPECT_EQ(item("expectedFingerprint") != nullptr, c.expectedBlock) << c.code;
        EXPECT_TRUE(text("trustNote").startsWith(c.note)) << c.code;
        // Detail rows only for the values the challenge has.
        const bool certificate = QString(c.code).startsWith("CERT");
        // The prefix of the code decides which rows are due: CERT_UNTRUSTED needs subject, issuer
        // and reason but no key type, and HOST_KEY_UNKNOWN the opposite.
        EXPECT_EQ(item("keyTypeRow") != nullptr, !certificate) << c.code;
        EXPECT_EQ(item("subjectRow") != nullptr, certificate) << c.code;
        EXPECT_EQ(item("issuerRow") != nullptr, certificate) << c.code;
        EXPECT_EQ(item("reasonRow") != nullptr, certificate) << c.code;
        EXPECT_FALSE(item("bastionRole")) << c.code; // a server's own identity
        click("declineButton");
        // The click comes first, as it is what completes the task. A QCoro task cannot be copied,
        // so it is moved into await().
        EXPECT_FALSE(testing_support::await(std::move(task))) << c.code;
        // Waits for the closing dialog to disappear; otherwise the next open() would find the old
        // accept button and return too early.
        EXPECT_TRUE(waitUntil([&] { return !item("acceptButton"); }));
    }
    // Four declined challenges must leave nothing recorded in the engine.
    EXPECT_TRUE(engine->trusted().isEmpty());
}

TEST_F(TrustPromptDialogTest, AJumpHostsIdentitySaysItIsTheJumpHost)
{
    // The code is the same as for a server's own unknown key, so the title stays the same and only
    // the role line and the address tell the user which machine is meant.
    auto task = open(challenge("HOST_KEY_UNKNOWN", bastionKey));
    EXPECT_TRUE(showsText("Unknown server identity"));
    EXPECT_EQ(text("bastionRole"), "Jump host jump.example.org:2200: your connection to the server goes through it.");
    EXPECT_TRUE(text("trustBody").startsWith("Varnex has not verified jump.example.org:2200"));
    testing_support::spin(std::chrono::milliseconds(200));
    window->grabWindow().save(QDir(testing_support::artifactDir()).filePath("trust_prompt_bastion_light.png"));
    click("acceptButton");
    EXPECT_TRUE(testing_support::await(std::move(task)));
    // The key is recorded under the jump host's own name and port with the kind "ssh", not under
    // the server behind it.
    EXPECT_EQ(engine->trustedFingerprint("ssh", "jump.example.org", 2200),
              QString("SHA256:Zq4mNQ8cVGw3tXb5Yp1rLk0aHsDf7Je2uIo9PyTvRcE"));
}

TEST_F(TrustPromptDialogTest, AcceptingRecordsTheIdentityBeforeAnswering)
{
    auto task = open(challenge("CERT_UNTRUSTED", selfSigned));
    click("acceptButton");
    EXPECT_TRUE(testing_support::await(std::move(task)));
    // Read straight after the task answers, without waiting, so this holds only if the recording
    // was finished before the answer was given.
    EXPECT_EQ(engine->trustedFingerprint("tls", "ftp.example.org", 21), QString("SHA256:7F:3A:91"));
    // The identity is stored in the box too, under kind, host and port joined by colons, and the
    // certificate's subject serves as its label.
    EXPECT_EQ(store->openBox("known_hosts")->get("tls:ftp.example.org:21").toMap().value("label").toString(),
              "CN=ftp.example.org");
}

TEST_F(TrustPromptDialogTest, AFailedRecordingShowsWhyAndOffersOnlyClose)
{
    // Set before the dialog opens, but it takes effect only when accepting calls trustHost.
    engine->failNext("trustHost", ApiError("INTERNAL", "the engine refused"));
    auto task = open(challenge("HOST_KEY_UNKNOWN", unknownKey));
    click("acceptButton");
    // After a failure the dialog stays open and swaps its buttons, and the task is still pending
    // until Close is clicked.
    ASSERT_TRUE(waitUntil([&] { return item("closeButton") != nullptr; }));
    EXPECT_EQ(text("trustFailure"), "Error: the engine refused (INTERNAL)");
    EXPECT_FALSE(item("acceptButton"));
    EXPECT_FALSE(item("declineButton"));
    testing_support::spin(std::chrono::milliseconds(200));
    window->grabWindow().save(QDir(testing_support::artifactDir()).filePath("trust_prompt_failed_light.png"));
    click("closeButton");
    // The user did accept, but the identity could not be recorded, so the caller gets the same
    // answer as for a decline.
    EXPECT_FALSE(testing_support::await(std::move(task)));
}

TEST_F(TrustPromptDialogTest, ScreenshotsInBothThemes)
{
    struct Shot
    {
        const char *name;
        const char *code;
        const char *details;
        bool dark;
    };
    // Each dark shot follows a light one, so the background comparison below sees a real change of
    // theme.
    const Shot shots[] = {
        {"trust_prompt_unknown_light.png", "HOST_KEY_UNKNOWN", unknownKey, false},
        {"trust_prompt_unknown_dark.png", "HOST_KEY_UNKNOWN", unknownKey, true},
        {"trust_prompt_changed_light.png", "HOST_KEY_MISMATCH", changedKey, false},
        {"trust_prompt_changed_dark.png", "HOST_KEY_MISMATCH", changedKey, true},
        {"trust_prompt_certificate_light.png", "CERT_UNTRUSTED", selfSigned, false},
    };
    QRgb previousBackground = 0;
    for (const Shot &s : shots) {
        // Parameters of a QML function without declared types are passed as QVariant, so the
        // argument must be wrapped as one for the call to match.
        QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, s.dark));
        testing_support::spin(std::chrono::milliseconds(400)); // theme animation
        auto task = open(challenge(s.code, s.details));
        testing_support::spin(std::chrono::milliseconds(200));
        const QImage image = window->grabWindow();
        ASSERT_FALSE(image.isNull()) << s.name;
        EXPECT_TRUE(image.save(QDir(testing_support::artifactDir()).filePath(s.name))) << s.name;
        // Read after the theme animation, so that it is the final colour and matches what was
        // grabbed.
        const QRgb background = QQmlProperty::read(window, "canvas").value<QColor>().rgb();
        const ImageStats st = stats(image, background);
        EXPECT_GT(st.colours, 40) << s.name;     // text, borders, buttons: not a flat image
        EXPECT_GT(st.foreground, 0.2) << s.name; // the dialog and its scrim cover the window
        if (s.dark) {
            // Proves that the theme really switched; without this, two light images could pass as
            // a pair.
            EXPECT_NE(background, previousBackground) << s.name;
        }
        previousBackground = background;
        click("declineButton");
        EXPECT_FALSE(testing_support::await(std::move(task)));
        // The next theme change and dialog should start from a closed one.
        waitUntil([&] { return !item("acceptButton"); });
    }
}
