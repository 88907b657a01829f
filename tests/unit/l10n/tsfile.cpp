/*
 * Reads a Qt Linguist file into a TsFile in one pass over its XML and finds the {name}
 * placeholders in a text. The reader fills one TsMessage from the start tags and stores it when
 * the message element ends. Open and parse failures are reported only through TsFile::error, so a
 * caller has to look there first; messages read before a parse error stay in the result.
 */
#include "tsfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

TsFile readTsFile(const QString &path)
{
    TsFile ts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ts.error = QStringLiteral("cannot open ") + path;
        return ts;
    }
    QXmlStreamReader xml(&file);
    TsMessage message;
    bool inMessage = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"TS") {
                ts.language = xml.attributes().value(QLatin1String("language")).toString();
            } else if (name == u"message") {
                // Starts from a fresh message, so that forms and flags of the one before do not
                // carry over.
                message = TsMessage{};
                message.id = xml.attributes().value(QLatin1String("id")).toString();
                message.numerus = xml.attributes().value(QLatin1String("numerus")) == u"yes";
                inMessage = true;
            } else if (inMessage && name == u"source") {
                message.source = xml.readElementText();
            } else if (inMessage && name == u"translation") {
                const auto type = xml.attributes().value(QLatin1String("type"));
                // Any type attribute counts as unfinished, whatever its value; a finished
                // translation has none.
                message.unfinished = !type.isEmpty();
                // readElementText() consumes the element and raises an error on child elements. A
                // plural translation is therefore left open, and its numerusform children arrive
                // in later rounds of the loop.
                if (!message.numerus) message.translations << xml.readElementText();
            } else if (inMessage && name == u"numerusform") {
                message.translations << xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == u"message") {
            // The later of two messages with the same id replaces the earlier one, so the repeat
            // has to be noted before the insert.
            if (ts.messages.contains(message.id)) ts.duplicateIds << message.id;
            ts.messages.insert(message.id, message);
            inMessage = false;
        }
    }
    if (xml.hasError()) ts.error = path + QStringLiteral(": ") + xml.errorString();
    return ts;
}

QStringList placeholdersOf(const QString &text)
{
    // Matches word characters in braces: "Copy {name} to {path}" gives name and path, while "{}"
    // and "%n" give nothing.
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\w+)\\}"));
    QStringList names;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!names.contains(name)) names << name;
    }
    names.sort();
    return names;
}
