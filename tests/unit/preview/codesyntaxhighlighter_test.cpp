// The highlighter over GNU source-highlight: keywords of a known language get
// the theme's formats, an unknown language none; state carries across lines.
#include "shared/preview/codesyntaxhighlighter.h"
#include "testsupport.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// The colour at `position` of `block`, or invalid when plain.
QColor colourAt(const QTextBlock &block, int position)
{
    for (const QTextLayout::FormatRange &range : block.layout()->formats())
        if (position >= range.start && position < range.start + range.length) return range.format.foreground().color();
    return {};
}

TEST(CodeSyntaxHighlighter, KnowsTheLibrarysLanguagesOnly)
{
    for (const char *known : {"python", "javascript", "bash", "cpp", "c", "java", "json", "xml", "css", "sql",
                              "ruby", "php", "go", "rust", "csharp", "makefile", "ini"})
        EXPECT_TRUE(CodeSyntaxHighlighter::knowsLanguage(QString::fromLatin1(known))) << known;
    for (const char *unknown : {"typescript", "kotlin", "swift", "yaml", "markdown", "dockerfile", "nginx", ""})
        EXPECT_FALSE(CodeSyntaxHighlighter::knowsLanguage(QString::fromLatin1(unknown))) << unknown;
}

TEST(CodeSyntaxHighlighter, PythonKeywordsStringsAndCommentsGetFormats)
{
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8("# héllo 😀\ndef f(x):\n    \"\"\"doc\n    more\"\"\"\n    return 'é' + x\n"));
    CodeSyntaxHighlighter highlighter(&doc, QStringLiteral("python"), false);
    ASSERT_TRUE(highlighter.isActive());
    highlighter.rehighlight();
    const QTextBlock comment = doc.findBlockByNumber(0);
    const QTextBlock def = doc.findBlockByNumber(1);
    const QTextBlock docEnd = doc.findBlockByNumber(3);
    const QTextBlock ret = doc.findBlockByNumber(4);
    EXPECT_TRUE(colourAt(def, 0).isValid());   // def
    EXPECT_FALSE(colourAt(def, 3).isValid());  // the space after it
    EXPECT_TRUE(colourAt(comment, 9).isValid()); // after the emoji (two UTF-16 units), still the comment
    EXPECT_EQ(colourAt(comment, 0), colourAt(docEnd, 5)); // the doc string's second line is still a comment
    EXPECT_TRUE(colourAt(ret, 4).isValid());   // return
    EXPECT_TRUE(colourAt(ret, 11).isValid());  // 'é'
    EXPECT_NE(colourAt(ret, 4), colourAt(ret, 11));

    // The dark theme colours the same token differently.
    const QColor light = colourAt(def, 0);
    highlighter.setDark(true);
    EXPECT_TRUE(testing_support::waitUntil([&] { return highlighter.isComplete(); }));
    EXPECT_NE(colourAt(doc.findBlockByNumber(1), 0), light);
}

TEST(CodeSyntaxHighlighter, AnUnknownLanguageStaysPlain)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("def f(x):\n    return 1\n"));
    CodeSyntaxHighlighter highlighter(&doc, QStringLiteral("kotlin"), false);
    EXPECT_FALSE(highlighter.isActive());
    highlighter.rehighlight();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) EXPECT_TRUE(b.layout()->formats().isEmpty());
}

TEST(CodeSyntaxHighlighter, BigTextsAreColouredAChunkAtATime)
{
    QString text;
    const int lines = CodeSyntaxHighlighter::chunkLines * 3 + 17;
    for (int i = 0; i < lines; ++i) text += QStringLiteral("x%1 = 'v' # c\n").arg(i);
    text += QStringLiteral("\"\"\"open\n");
    QTextDocument doc;
    doc.setPlainText(text);
    doc.documentLayout(); // as a view has: edits are signalled only then
    CodeSyntaxHighlighter highlighter(&doc, QStringLiteral("python"), false);
    // Attaching colours nothing yet; the first turns colour the text in chunks.
    EXPECT_TRUE(testing_support::waitUntil([&] { return highlighter.isComplete(); }));
    EXPECT_TRUE(colourAt(doc.findBlockByNumber(lines - 1), 5).isValid());
    EXPECT_TRUE(colourAt(doc.findBlockByNumber(lines), 0).isValid());

    // An edit at the top that opens a string re-colours the lines below it:
    // the first ones at once, the rest in the following turns.
    const QColor before = colourAt(doc.findBlockByNumber(3), 0);
    const QColor beforeLast = colourAt(doc.findBlockByNumber(lines - 1), 0);
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("\"\"\"\n"));
    EXPECT_NE(colourAt(doc.findBlockByNumber(3), 0), before);
    EXPECT_FALSE(highlighter.isComplete());
    EXPECT_TRUE(testing_support::waitUntil([&] { return highlighter.isComplete(); }));
    EXPECT_NE(colourAt(doc.findBlockByNumber(lines - 1), 0), beforeLast);
}

} // namespace
