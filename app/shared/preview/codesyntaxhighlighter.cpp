/*
 * Colours a text document with the Source-highlight library, a chunk of lines at a time so that
 * the event loop keeps running. Qt calls highlightBlock() per line; lines at or past m_frontier
 * are marked as waiting, and a timer runs highlightNextChunk() to move that border down. For a
 * coloured line the library resumes from the state saved on the previous line and reports tokens
 * through TokenFormatter to applyToken(), which turns byte offsets into text positions and sets
 * the format. The line's end state is then saved for the next one.
 */
#include "codesyntaxhighlighter.h"

#include <QColor>
#include <QHash>
#include <QLoggingCategory>
#include <QTextBlockUserData>
#include <QTextDocument>

#include <srchilite/formatter.h>
#include <srchilite/formattermanager.h>
#include <srchilite/formatterparams.h>
#include <srchilite/highlightstate.h>
#include <srchilite/instances.h>
#include <srchilite/langdefmanager.h>
#include <srchilite/langmap.h>
#include <srchilite/sourcehighlighter.h>

#include <exception>
#include <map>

namespace {

Q_LOGGING_CATEGORY(lcHighlight, "varnex.highlight")

// Our names where the library's lang.map has none of its own.
const QHash<QString, QString> &aliases()
{
    static const QHash<QString, QString> names{{QStringLiteral("rust"), QStringLiteral("rs")}};
    return names;
}

// The state a block ended in, for the next block to start from.
struct BlockState : QTextBlockUserData
{
    // The library's current state plus the states it will return to, for instance from inside a
    // multi-line comment.
    srchilite::HighlightStatePtr state;
    std::vector<srchilite::HighlightStatePtr> stack; // bottom first
};

// The library's states are shared and never change once built.
std::map<std::string, srchilite::HighlightStatePtr> &stateCache()
{
    static std::map<std::string, srchilite::HighlightStatePtr> cache;
    return cache;
}

srchilite::HighlightStatePtr mainStateFor(const QString &file)
{
    if (file.isEmpty()) return {};
    const std::string name = file.toStdString();
    auto &cache = stateCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    srchilite::HighlightStatePtr state;
    try {
        state = srchilite::Instances::getLangDefManager()->getHighlightState(name);
    } catch (const std::exception &e) {
        qCWarning(lcHighlight) << "cannot read" << file << e.what();
    }
    // A failure is cached too, as a null state, so an unreadable definition is tried and logged
    // once and not for every lookup.
    cache[name] = state;
    return state;
}

} // namespace

// The library's highlighter for one language, calling back with each token.
class CodeSyntaxHighlighter::Engine
{
public:
    // Remembers the element it was registered under, because format() receives just the text and
    // its position. The length passed on is in UTF-8 bytes, not characters.
    class TokenFormatter : public srchilite::Formatter
    {
    public:
        TokenFormatter(CodeSyntaxHighlighter *owner, std::string element) : m_owner(owner), m_element(std::move(element)) {}
        void format(const std::string &s, const srchilite::FormatterParams *params) override
        {
            if (params && params->start >= 0) m_owner->applyToken(m_element, params->start, int(s.size()));
        }

    private:
        CodeSyntaxHighlighter *m_owner;
        std::string m_element;
    };
    // The manager's default for elements without a formatter of their own: their text keeps the
    // document's plain look.
    class PlainFormatter : public srchilite::Formatter
    {
    public:
        void format(const std::string &, const srchilite::FormatterParams *) override {}
    };

    Engine(CodeSyntaxHighlighter *owner, srchilite::HighlightStatePtr main)
        : manager(srchilite::FormatterPtr(new PlainFormatter)), highlighter(main)
    {
        // Every element the library may name gets a formatter that reports it;
        // which ones are coloured is decided when applying.
        for (const char *element :
             {"keyword", "type", "usertype", "string", "regexp", "specialchar", "comment", "todo", "number", "function",
              "classname", "preproc", "symbol", "cbracket", "variable", "label", "property", "value", "attribute",
              "tag", "selector", "section", "name", "predef_func", "url", "date", "time", "ip", "file"}) {
            manager.addFormatter(element, srchilite::FormatterPtr(new TokenFormatter(owner, element)));
        }
        highlighter.setFormatterManager(&manager);
        // Unbuffered, so that each token arrives with its start in the line.
        highlighter.setOptimize(false);
        highlighter.setFormatterParams(&params);
    }

    // The highlighter is given pointers to manager and params, so the three must live together and
    // stay at one address.
    srchilite::FormatterManager manager;
    srchilite::SourceHighlighter highlighter;
    srchilite::FormatterParams params;
};

// Returns an empty name for an empty language or an unreadable map, which mainStateFor() turns
// into a null state.
QString CodeSyntaxHighlighter::definitionFile(const QString &language)
{
    if (language.isEmpty()) return {};
    try {
        const std::string file = srchilite::Instances::getLangMap()->getMappedFileName(
            aliases().value(language, language).toStdString());
        return QString::fromStdString(file);
    } catch (const std::exception &e) {
        qCWarning(lcHighlight) << "no language map:" << e.what();
        return {};
    }
}

// Really loads the definition instead of just looking up its name. The result is cached, so
// constructing a highlighter for the same language afterwards does not read it again.
bool CodeSyntaxHighlighter::knowsLanguage(const QString &language)
{
    return mainStateFor(definitionFile(language)) != nullptr;
}

// Folds the library's element names into fewer style classes; "regexp" and "specialchar" both
// become "string". An empty result, as for "date" or "ip", leaves the token plain. Each class
// named here needs a row in the table of buildFormats(), or applyToken() drops it.
QString CodeSyntaxHighlighter::tokenClass(const QString &element)
{
    static const QHash<QString, QString> classes{
        {QStringLiteral("keyword"), QStringLiteral("keyword")},   {QStringLiteral("type"), QStringLiteral("type")},
        {QStringLiteral("usertype"), QStringLiteral("type")},     {QStringLiteral("string"), QStringLiteral("string")},
        {QStringLiteral("regexp"), QStringLiteral("string")},     {QStringLiteral("specialchar"), QStringLiteral("string")},
        {QStringLiteral("comment"), QStringLiteral("comment")},   {QStringLiteral("todo"), QStringLiteral("comment")},
        {QStringLiteral("number"), QStringLiteral("number")},     {QStringLiteral("function"), QStringLiteral("function")},
        {QStringLiteral("classname"), QStringLiteral("class")},   {QStringLiteral("preproc"), QStringLiteral("built_in")},
        {QStringLiteral("predef_func"), QStringLiteral("built_in")}, {QStringLiteral("symbol"), QStringLiteral("punctuation")},
        {QStringLiteral("cbracket"), QStringLiteral("punctuation")}, {QStringLiteral("variable"), QStringLiteral("variable")},
        {QStringLiteral("label"), QStringLiteral("literal")},     {QStringLiteral("value"), QStringLiteral("literal")},
        {QStringLiteral("property"), QStringLiteral("attr")},     {QStringLiteral("attribute"), QStringLiteral("attribute")},
        {QStringLiteral("tag"), QStringLiteral("tag")},           {QStringLiteral("selector"), QStringLiteral("selector-tag")},
        {QStringLiteral("section"), QStringLiteral("selector-class")}, {QStringLiteral("name"), QStringLiteral("attr")},
        {QStringLiteral("url"), QStringLiteral("string")},
    };
    return classes.value(element);
}

// The cast picks the base constructor that takes a QObject. The one taking a document would attach
// before the formats and the engine exist. With no parent, the creator has to delete this object.
CodeSyntaxHighlighter::CodeSyntaxHighlighter(QTextDocument *document, const QString &language, bool dark)
    : QSyntaxHighlighter(static_cast<QObject *>(nullptr)), m_dark(dark)
{
    buildFormats();
    if (srchilite::HighlightStatePtr main = mainStateFor(definitionFile(language)))
        m_engine = std::make_unique<Engine>(this, main);
    m_nextChunk.setSingleShot(true);
    m_nextChunk.setInterval(0);
    connect(&m_nextChunk, &QTimer::timeout, this, &CodeSyntaxHighlighter::highlightNextChunk);
    // Fires once control is back in the event loop, which marks the end of a turn for the line
    // count in highlightBlock().
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, [this] { m_doneThisTurn = 0; });
    // Attached last: attaching highlights the whole document once.
    setDocument(document);
}

CodeSyntaxHighlighter::~CodeSyntaxHighlighter() = default;

bool CodeSyntaxHighlighter::isActive() const { return m_engine != nullptr; }

// Also true without an engine or a document, as nothing is waiting then.
bool CodeSyntaxHighlighter::isComplete() const
{
    return !m_engine || !document() || m_frontier >= document()->blockCount();
}

void CodeSyntaxHighlighter::highlightNextChunk()
{
    QTextDocument *doc = document();
    if (!doc || !m_engine) return;
    const QTextBlock first = doc->findBlockByNumber(m_frontier);
    // Lines may have been removed since the timer was started, which leaves the border past the
    // end.
    if (!first.isValid()) {
        Q_EMIT completed();
        return;
    }
    m_frontier += chunkLines;
    // Goes on past the chunk only while line ends change, which stops at the
    // first waiting line.
    rehighlightBlock(first);
    if (m_frontier < doc->blockCount()) m_nextChunk.start();
    else Q_EMIT completed();
}

void CodeSyntaxHighlighter::setDark(bool dark)
{
    if (dark == m_dark) return;
    m_dark = dark;
    buildFormats();
    if (!m_engine) return;
    // The formats are already applied to the lines, so every line has to be redone. Pulling the
    // border back colours the first chunk now and leaves the rest to the timer.
    m_frontier = chunkLines;
    rehighlight();
}

void CodeSyntaxHighlighter::buildFormats()
{
    // Colours of the two themes by token class (light, dark).
    struct Style
    {
        // Must match a name that tokenClass() returns, as applyToken() finds the format by it.
        const char *tokenClass;
        const char *light;
        const char *dark;
        bool bold;
        bool italic;
    };
    static const Style styles[] = {
        {"keyword", "#a626a4", "#c678dd", true, false},     {"built_in", "#c18401", "#e5c07b", false, false},
        {"type", "#c18401", "#e5c07b", false, false},       {"literal", "#0184bb", "#56b6c2", false, false},
        {"number", "#986801", "#d19a66", false, false},     {"string", "#50a14f", "#98c379", false, false},
        {"comment", "#a0a1a7", "#7f848e", false, true},     {"class", "#c18401", "#e5c07b", true, false},
        {"function", "#4078f2", "#61afef", false, false},   {"variable", "#e45649", "#e06c75", false, false},
        {"punctuation", "#383a42", "#abb2bf", false, false}, {"tag", "#e45649", "#e06c75", false, false},
        {"attr", "#986801", "#d19a66", false, false},       {"attribute", "#986801", "#d19a66", false, false},
        {"selector-tag", "#e45649", "#e06c75", false, false}, {"selector-class", "#c18401", "#e5c07b", false, false},
        {"selector-id", "#4078f2", "#61afef", false, false},
    };
    m_formats.clear();
    for (const Style &s : styles) {
        QTextCharFormat format;
        format.setForeground(QColor(QLatin1String(m_dark ? s.dark : s.light)));
        if (s.bold) format.setFontWeight(QFont::DemiBold);
        if (s.italic) format.setFontItalic(true);
        m_formats.insert(QLatin1String(s.tokenClass), format);
    }
}

// Qt moves on to the next line whenever the state set here differs from the line's earlier one, so
// an edit that opens a comment can run through the rest of the document. The count per turn limits
// that: after twice chunkLines coloured lines, the border is pulled back to the current line.
void CodeSyntaxHighlighter::highlightBlock(const QString &text)
{
    if (!m_engine) return;
    const int number = currentBlock().blockNumber();
    // Enough for this turn: the rest waits for the following turns.
    if (number < m_frontier && m_doneThisTurn >= 2 * chunkLines) m_frontier = number;
    if (number >= m_frontier) {
        // No format is set, so the line shows plain until its chunk comes. -2 differs from Qt's
        // own -1 for "no state" and from the keys set below, which are not negative; colouring the
        // line later therefore counts as a change and carries Qt on to the next.
        setCurrentBlockState(-2); // waiting
        if (!m_nextChunk.isActive()) m_nextChunk.start();
        return;
    }
    if (m_doneThisTurn++ == 0) m_turn.start();
    srchilite::SourceHighlighter &h = m_engine->highlighter;

    // Start where the previous line ended.
    const QTextBlock previous = currentBlock().previous();
    // The cast relies on this class being the one that attaches user data to the document's
    // blocks.
    const auto *before = previous.isValid() ? static_cast<const BlockState *>(previous.userData()) : nullptr;
    // A new stack for each line, since the engine may last have worked on a line elsewhere in the
    // document, and the saved states must not be altered. Pushing bottom first restores the
    // original order.
    auto stack = boost::shared_ptr<srchilite::HighlightStateStack>(new srchilite::HighlightStateStack);
    if (before && before->state) {
        for (const auto &s : before->stack) stack->push(s);
        h.setCurrentState(before->state);
    } else {
        h.setCurrentState(h.getMainState());
    }
    h.setStateStack(stack);

    const QByteArray utf8 = text.toUtf8();
    // Byte offset in the UTF-8 line -> position in `text`.
    m_utf16At.assign(size_t(utf8.size()) + 1, int(text.size()));
    // The library counts bytes and Qt counts UTF-16 units. For "é=1" the bytes are 2 + 1 + 1 and
    // the table becomes 0, 0, 1, 2, 3; the extra last entry is the end of the text.
    size_t byte = 0;
    for (qsizetype i = 0; i < text.size() && byte < size_t(utf8.size()); ++i) {
        char32_t cp = text[i].unicode();
        const qsizetype at = i;
        // A surrogate pair is one character of 4 bytes, and all four map to its first unit.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const size_t bytes = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        for (size_t b = 0; b < bytes && byte + b < size_t(utf8.size()); ++b) m_utf16At[byte + b] = int(at);
        byte += bytes;
    }
    // Set just while the library runs; applyToken() ignores tokens that come at another time.
    m_currentText = &text;
    try {
        h.highlightParagraph(utf8.toStdString());
    } catch (const std::exception &e) {
        qCWarning(lcHighlight) << "highlighting failed:" << e.what();
    }
    m_currentText = nullptr;

    // Keep where this line ended; a different end makes Qt redo the next line.
    auto *after = new BlockState;
    after->state = h.getCurrentState();
    std::vector<srchilite::HighlightStatePtr> reversed;
    // Works on a copy, because a stack can be read only by popping. That yields the top first, so
    // the order is reversed for saving.
    for (auto s = *h.getStateStack(); !s.empty(); s.pop()) reversed.push_back(s.top());
    after->stack.assign(reversed.rbegin(), reversed.rend());
    // Combines the state ids so that the order in the stack matters. The mask keeps 30 bits, so
    // the result fits an int and cannot be -1 or -2.
    size_t key = qHash(after->state ? after->state->getId() : 0u);
    for (const auto &s : after->stack) key = key * 31 + (s ? s->getId() : 0u);
    // The block takes ownership and deletes its earlier data.
    setCurrentBlockUserData(after);
    setCurrentBlockState(int(key & 0x3fffffff));
}

void CodeSyntaxHighlighter::applyToken(const std::string &element, int byteStart, int byteLength)
{
    if (!m_currentText || byteStart < 0 || byteLength <= 0) return;
    const QString tokenClassName = tokenClass(QString::fromStdString(element));
    if (tokenClassName.isEmpty()) return;
    const auto format = m_formats.constFind(tokenClassName);
    if (format == m_formats.constEnd()) return;
    // Offsets past the line are clamped to the end entry. In "é=1" the token "1" starts at byte 3
    // with length 1, so it covers position 2 up to 3.
    const size_t last = m_utf16At.size() - 1;
    const int from = m_utf16At[std::min(size_t(byteStart), last)];
    const int to = m_utf16At[std::min(size_t(byteStart) + size_t(byteLength), last)];
    if (to > from) setFormat(from, to - from, *format);
}
