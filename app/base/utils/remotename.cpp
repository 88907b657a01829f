/*
 * Converts names between raw bytes and a reversible text form, and derives a separate form for the
 * screen. fromBytes copies valid UTF-8 in whole runs and escapes what lies between them; toBytes
 * undoes just the escapes that isEscapeAt accepts. isEscapeAt works on text and isEscapeBytes on
 * bytes, and both must accept the same set, or a name would not come back unchanged. fromTyped
 * applies the percent rule alone, as typed text holds no stray bytes. The result of forDisplay is
 * not meant for toBytes, which does not undo its backslash forms.
 */
#include "remotename.h"

namespace remotename {
namespace {

bool isUpperHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }
int hexValue(QChar c) { return c <= u'9' ? c.unicode() - u'0' : c.unicode() - u'A' + 10; }

// "%XX" at i that reads as an escape: XX is "25" or 80..FF.
bool isEscapeAt(const QString &text, qsizetype i)
{
    // The length test comes first, so a "%" among the last two characters is never read past the
    // end.
    if (i + 2 >= text.size() || text[i] != u'%' || !isUpperHex(text[i + 1]) || !isUpperHex(text[i + 2])) return false;
    const int value = hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]);
    // "%41" is no escape: byte 41 is valid on its own and would not have been written that way, so
    // it stays three plain characters.
    return value == 0x25 || value >= 0x80;
}

const char kHex[] = "0123456789ABCDEF";

void appendEscaped(QString &out, unsigned char byte)
{
    out += u'%';
    out += QLatin1Char(kHex[byte >> 4]);
    out += QLatin1Char(kHex[byte & 0xF]);
}

// Length of the valid UTF-8 sequence starting at p (0 when there is none):
// no overlong forms, no surrogates, nothing above U+10FFFF.
int validSequenceLength(const unsigned char *p, qsizetype left)
{
    const unsigned char b = p[0];
    if (b < 0x80) return 1;
    int length = 0;
    // Only the second byte's range depends on the first. After E0 it starts at A0, because E0 80
    // would begin an overlong form; after ED it ends at 9F, because ED A0 would begin a surrogate.
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) length = 2;
    else if (b == 0xE0) length = 3, low = 0xA0;
    else if (b >= 0xE1 && b <= 0xEC) length = 3;
    else if (b == 0xED) length = 3, high = 0x9F;
    else if (b >= 0xEE && b <= 0xEF) length = 3;
    else if (b == 0xF0) length = 4, low = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) length = 4;
    else if (b == 0xF4) length = 4, high = 0x8F;
    else return 0;
    // A sequence cut off by the end of the name counts as invalid, so its bytes are escaped one by
    // one.
    if (left < length) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (int k = 2; k < length; ++k)
        if (p[k] < 0x80 || p[k] > 0xBF) return 0;
    return length;
}

bool isEscapeBytes(const unsigned char *p, qsizetype left)
{
    auto upperHex = [](unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    if (left < 3 || p[0] != '%' || !upperHex(p[1]) || !upperHex(p[2])) return false;
    auto value = [](unsigned char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    const int v = value(p[1]) * 16 + value(p[2]);
    return v == 0x25 || v >= 0x80;
}

} // namespace

QString fromBytes(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    bool plain = true;
    // Pure ASCII without "%" reads the same in Latin-1 and UTF-8 and needs no escape, so it skips
    // the scan.
    for (qsizetype i = 0; i < size && plain; ++i) plain = data[i] < 0x80 && data[i] != '%';
    if (plain) return QString::fromLatin1(bytes);

    QString out;
    out.reserve(size);
    qsizetype runStart = 0; // start of the valid text not yet copied
    auto flush = [&](qsizetype end) {
        if (end > runStart) out += QString::fromUtf8(bytes.constData() + runStart, end - runStart);
    };
    for (qsizetype i = 0; i < size;) {
        if (isEscapeBytes(data + i, size - i)) {
            flush(i);
            out += QStringLiteral("%25");
            // Only the "%" is consumed; the two digits after it join the next run. The bytes "%E9"
            // thus become "%25E9".
            runStart = ++i;
            continue;
        }
        const int length = validSequenceLength(data + i, size - i);
        if (length == 0) {
            flush(i);
            // One byte is escaped and the scan resumes at the next, which may start valid text: C3
            // 28 becomes "%C3(".
            appendEscaped(out, data[i]);
            runStart = ++i;
            continue;
        }
        i += length;
    }
    flush(size);
    return out;
}

QByteArray toBytes(const QString &text)
{
    if (!text.contains(u'%')) return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    qsizetype runStart = 0;
    auto flush = [&](qsizetype end) {
        // Runs are cut only around escapes, which are plain ASCII, so a surrogate pair is never
        // split between two conversions.
        if (end > runStart) out += QStringView(text).mid(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < text.size();) {
        if (!isEscapeAt(text, i)) {
            ++i;
            continue;
        }
        flush(i);
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        // Stepping over the whole escape keeps a decoded "%" from being read again with what
        // follows: "%25E9" gives "%E9" and not the byte E9.
        i += 3;
        runStart = i;
    }
    flush(text.size());
    return out;
}

QString fromTyped(const QString &typed)
{
    if (!typed.contains(u'%')) return typed;
    QString out;
    out.reserve(typed.size() + 4);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        // A typed "%E9" becomes "%25E9", which toBytes turns back into the three characters. The
        // "%" of "100%" starts no escape and is kept.
        if (isEscapeAt(typed, i)) out += QStringLiteral("%25");
        else out += typed[i];
    }
    return out;
}

QString forDisplay(const QString &name)
{
    auto needsEscape = [](char32_t c) {
        return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
               (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
               c == 0x061C;
    };
    bool any = false;
    // Testing single UTF-16 units is enough because every listed character fits in one; surrogate
    // halves match none of the ranges and pass through.
    for (QChar c : name) any = any || needsEscape(c.unicode());
    if (!any) return name;
    QString out;
    out.reserve(name.size() + 8);
    for (QChar c : name) {
        const char32_t u = c.unicode();
        if (!needsEscape(u)) out += c;
        else if (u == u'\n') out += QStringLiteral("\\n");
        else if (u == u'\r') out += QStringLiteral("\\r");
        else if (u == u'\t') out += QStringLiteral("\\t");
        else out += QStringLiteral("\\u{") + QString::number(static_cast<uint>(u), 16).toUpper().rightJustified(4, u'0') + u'}';
    }
    return out;
}

} // namespace remotename
