#pragma once
// A Qt Linguist catalogue read for checking: its messages by id.
#include <QMap>
#include <QString>
#include <QStringList>

struct TsMessage
{
    QString id;
    QString source;
    bool numerus = false;
    bool unfinished = false;  // translation type="unfinished" (or "vanished"/"obsolete")
    QStringList translations; // one entry, or one per numerus form
};

struct TsFile
{
    QString language;                  // the TS element's language attribute
    QMap<QString, TsMessage> messages; // by id
    QStringList duplicateIds;          // ids seen more than once
    QString error;                     // parse error, empty when the file was read
};

TsFile readTsFile(const QString &path);

// The {name} placeholders of a text, sorted, each once.
QStringList placeholdersOf(const QString &text);
