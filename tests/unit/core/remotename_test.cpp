// Remote names as bytes ↔ the app's text: reversible for every byte string,
// unchanged for ordinary names, and drawn so a name cannot fake a line.
#include "base/utils/remotename.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Each row is checked in both directions, so a row holds only if the bytes and the text map to
// each other exactly.
struct Case
{
    const char *label;
    QByteArray bytes;
    QString text;
};

TEST(RemoteName, KnownFormsBothWays)
{
    // A byte that is not part of valid UTF-8 becomes %XX in upper case. A percent already in the
    // name is turned into %25 where it would otherwise read back as such an escape: "caf%E9"
    // becomes "caf%25E9", while "a%41" and "caf%e9" stay as they are.
    const Case cases[] = {
        {"ascii", "report.txt", "report.txt"},
        {"valid utf-8 stays", "caf\xc3\xa9.txt", QStringLiteral("café.txt")},
        {"latin-1 byte escaped", "caf\xe9.txt", "caf%E9.txt"},
        {"lone continuation", "a\x80z", "a%80z"},
        {"truncated sequence at end", "x\xe2\x82", "x%E2%82"},
        {"overlong slash", "\xc0\xaf", "%C0%AF"},
        {"surrogate half", "\xed\xa0\x80", "%ED%A0%80"},
        {"literal percent left alone", "100% sure", "100% sure"},
        {"literal %41 left alone", "a%41", "a%41"},
        {"literal lower-case %e9 left alone", "caf%e9", "caf%e9"},
        {"literal %E9 protected", "caf%E9", "caf%25E9"},
        {"literal %25 protected", "100%25", "100%2525"},
        {"percent at the end", "50%", "50%"},
        {"line feed kept as a byte", "two\nlines", "two\nlines"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(remotename::fromBytes(c.bytes), c.text) << c.label;
        EXPECT_EQ(remotename::toBytes(c.text), c.bytes) << c.label;
    }
}

TEST(RemoteName, EveryByteStringComesBackExactly)
{
    // The fixed seed repeats the same names on each run, so a failure can be reproduced.
    QRandomGenerator random(20261217);
    // Picked to collide with the escaping: '%', '2' and '5' can form a literal "%25", \xc3\xa9 is
    // a valid pair, and \xff is never valid.
    const char alphabet[] = {'%', '2', '5', '8', 'E', 'F', 'a', '/', '\n', '\xc3', '\xa9', '\xe9', '\x80', '\xff', '\xed'};
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        // The upper bound is exclusive: lengths run from 0, the empty name, to 11.
        const int length = random.bounded(0, 12);
        for (int i = 0; i < length; ++i) bytes += alphabet[random.bounded(int(sizeof alphabet))];
        ASSERT_EQ(remotename::toBytes(remotename::fromBytes(bytes)), bytes) << bytes.toHex().constData();
    }
}

TEST(RemoteName, TypedNamesMeanWhatWasTyped)
{
    // A user who types "%E9" gets those three characters, not the byte E9.
    EXPECT_EQ(remotename::toBytes(remotename::fromTyped("caf%E9")), QByteArray("caf%E9"));
    // Without a percent, typed text simply becomes its UTF-8 bytes.
    EXPECT_EQ(remotename::toBytes(remotename::fromTyped(QStringLiteral("café"))), QByteArray("caf\xc3\xa9"));
    EXPECT_EQ(remotename::fromTyped("plain"), "plain");
}

TEST(RemoteName, ControlCharactersAreDrawnVisibly)
{
    // U+202E reverses the text drawn after it, so "evil" plus "txt.exe" could appear to end in
    // "exe.txt"; U+2028 is a line separator.
    const std::pair<QString, QString> cases[] = {
        {"plain.txt", "plain.txt"},
        {"two\nlines", "two\\nlines"},
        {"tab\there", "tab\\there"},
        {"cr\r", "cr\\r"},
        {QString("esc") + QChar(0x1b) + "[31m", "esc\\u{001B}[31m"},
        {QString("evil") + QChar(0x202E) + "txt.exe", "evil\\u{202E}txt.exe"},
        {QString("sep") + QChar(0x2028), "sep\\u{2028}"},
        {"back\\slash", "back\\slash"},
        {"caf%E9.txt", "caf%E9.txt"},
    };
    for (const auto &[name, shown] : cases) EXPECT_EQ(remotename::forDisplay(name), shown) << name.toStdString();
}

} // namespace
