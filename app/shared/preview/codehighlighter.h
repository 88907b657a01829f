#pragma once
// QML's handle on CodeSyntaxHighlighter: attach it to a TextEdit's document.
//     CodeHighlighter { document: edit.textDocument; language: "python"; dark: VXTheme.isDarkMode }
// It also sets the document's line height (lineHeight, a factor of the
// font's), which TextEdit has no property for.
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class CodeSyntaxHighlighter;

class CodeHighlighter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The document to colour (TextEdit.textDocument).
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    // The editor's language name ("python"); empty or unknown stays plain.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // The dark theme's colours.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    // The line height as a factor of the font's (1 = the font's own).
    Q_PROPERTY(qreal lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)
    // Whether the language is coloured.
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit CodeHighlighter(QObject *parent = nullptr);
    ~CodeHighlighter() override;

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    qreal lineHeight() const { return m_lineHeight; }
    void setLineHeight(qreal lineHeight);
    bool active() const;

    // Applies the line height to every line again (after the text was
    // replaced: new text starts with the plain block format). Clears undo.
    Q_INVOKABLE void applyLineHeight();

Q_SIGNALS:
    void documentChanged();
    void languageChanged();
    void darkChanged();
    void lineHeightChanged();
    void activeChanged();

private:
    void rebuild();

    QPointer<QQuickTextDocument> m_document;
    QString m_language;
    bool m_dark = false;
    qreal m_lineHeight = 1.0;
    CodeSyntaxHighlighter *m_highlighter = nullptr; // owned by this
    bool m_wasActive = false;
};
