/*
 * Holds the settings made from QML and turns them into a highlighter on the document. A new
 * document or line height goes through applyLineHeight(), which ends in rebuild(); a new language
 * goes to rebuild() directly. A theme change is passed to the existing highlighter, which
 * recolours itself.
 */
#include "codehighlighter.h"

#include "codesyntaxhighlighter.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

CodeHighlighter::CodeHighlighter(QObject *parent) : QObject(parent) {}

CodeHighlighter::~CodeHighlighter() { delete m_highlighter; }

void CodeHighlighter::setDocument(QQuickTextDocument *document)
{
    if (document == m_document) return;
    m_document = document;
    applyLineHeight();
    Q_EMIT documentChanged();
}

void CodeHighlighter::setLanguage(const QString &language)
{
    if (language == m_language) return;
    m_language = language;
    rebuild();
    Q_EMIT languageChanged();
}

void CodeHighlighter::setDark(bool dark)
{
    if (dark == m_dark) return;
    m_dark = dark;
    if (m_highlighter) m_highlighter->setDark(dark);
    Q_EMIT darkChanged();
}

void CodeHighlighter::setLineHeight(qreal lineHeight)
{
    if (qFuzzyCompare(lineHeight, m_lineHeight)) return;
    m_lineHeight = lineHeight;
    applyLineHeight();
    Q_EMIT lineHeightChanged();
}

bool CodeHighlighter::active() const { return m_highlighter && m_highlighter->isActive(); }

void CodeHighlighter::rebuild()
{
    // Taken from the remembered value, not from active(): applyLineHeight() has already deleted
    // the highlighter by now, and active() would report a change that nobody should see.
    const bool wasActive = m_wasActive;
    delete m_highlighter;
    m_highlighter = nullptr;
    QTextDocument *doc = m_document ? m_document->textDocument() : nullptr;
    // Unknown languages get no highlighter, which leaves active() false.
    if (doc && !m_language.isEmpty() && CodeSyntaxHighlighter::knowsLanguage(m_language))
        m_highlighter = new CodeSyntaxHighlighter(doc, m_language, m_dark);
    m_wasActive = active();
    if (m_wasActive != wasActive) Q_EMIT activeChanged();
}

void CodeHighlighter::applyLineHeight()
{
    // Without the highlighter meanwhile: it would colour every line again
    // at once; rebuilt, it colours them a chunk at a time.
    delete m_highlighter;
    m_highlighter = nullptr;
    QTextDocument *doc = m_document ? m_document->textDocument() : nullptr;
    if (!doc) {
        rebuild();
        return;
    }
    // Not an edit the user could undo: the undo history starts after it.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // Qt takes proportional heights in percent, so a factor of 1.5 becomes 150. Merging leaves the
    // other block properties alone.
    format.setLineHeight(m_lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
    doc->setUndoRedoEnabled(undo);
    rebuild();
}
