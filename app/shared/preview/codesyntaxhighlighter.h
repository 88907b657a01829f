#pragma once
// Syntax highlighting for the text preview and the code editor, by GNU
// source-highlight's language definitions, one text block (line) at a time:
// each block starts in the state the previous one ended in, so an edit
// re-highlights only the lines whose state it changes. A language the
// library has no definition for is left plain.
// Big texts: the library needs about 0.1 ms a line, so lines beyond the first
// chunk are done a chunk per event-loop turn rather than all at once; the
// window stays responsive and the top of the text is coloured first. An edit
// that changes the state of every line below it (opening a comment at the
// top) is carried on the same way after its first lines.
#include <QHash>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>
#include <memory>

class CodeSyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    // `language`: a name of editorLanguageForFileName ("python", "bash" ...).
    CodeSyntaxHighlighter(QTextDocument *document, const QString &language, bool dark);
    ~CodeSyntaxHighlighter() override;

    // Whether the library has a definition for `language`.
    static bool knowsLanguage(const QString &language);
    // The library's definition file for `language` ("python.lang"), or empty.
    static QString definitionFile(const QString &language);

    // false when the text stays plain (unknown language, unreadable definition).
    bool isActive() const;
    // Light or dark colours; re-highlights when it changes.
    void setDark(bool dark);

    // The theme's token class for a library element ("keyword" -> "keyword",
    // "classname" -> "class"); empty for plain text.
    static QString tokenClass(const QString &element);

    // Whether every line has been highlighted (always true when inactive).
    bool isComplete() const;

    // Lines highlighted per event-loop turn.
    static constexpr int chunkLines = 200;

Q_SIGNALS:
    // Every line has been highlighted.
    void completed();

protected:
    void highlightBlock(const QString &text) override;

private:
    class Engine;
    void applyToken(const std::string &element, int byteStart, int byteLength);
    void buildFormats();
    void highlightNextChunk();

    std::unique_ptr<Engine> m_engine;
    bool m_dark = false;
    QHash<QString, QTextCharFormat> m_formats; // by token class
    // Per block: the byte offsets of the UTF-8 line mapped to positions.
    const QString *m_currentText = nullptr;
    std::vector<int> m_utf16At;
    // Lines from this block number on wait for their turn.
    int m_frontier = chunkLines;
    QTimer m_nextChunk;
    // Lines coloured in this event-loop turn; m_turn resets it.
    int m_doneThisTurn = 0;
    QTimer m_turn;
};
