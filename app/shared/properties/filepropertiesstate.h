#pragma once
// The state of one properties dialog: the row texts of its entry, and the
// permission editor (edited bits, editing, saving, changed) with its
// transient messages. The dialog only binds to it and calls its invokables.
#include "filepropertiespresenter.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class FilePropertiesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the properties presenter")

    // The entry.
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString mimeType READ mimeType CONSTANT)
    // Material icon name, and the category its colour follows ("folder", "image", ...).
    Q_PROPERTY(QString iconName READ iconName CONSTANT)
    Q_PROPERTY(QString category READ category CONSTANT)
    // Row values; showSize false for folders, containsText empty without a count.
    Q_PROPERTY(QString typeText READ typeText CONSTANT)
    Q_PROPERTY(bool showSize READ showSize CONSTANT)
    Q_PROPERTY(QString sizeText READ sizeText CONSTANT)
    Q_PROPERTY(QString containsText READ containsText CONSTANT)
    Q_PROPERTY(QString locationText READ locationText CONSTANT)
    Q_PROPERTY(QString modifiedText READ modifiedText CONSTANT)

    // The permissions section is shown at all.
    Q_PROPERTY(bool hasPermissions READ hasPermissions CONSTANT)
    // A permission action was given: "Edit" is offered.
    Q_PROPERTY(bool canEdit READ canEdit CONSTANT)
    Q_PROPERTY(bool editing READ editing NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY stateChanged)
    // The edited bits: the mode, its octal and rwx texts, and nine booleans
    // in check-box order (owner read, write, execute, group ..., others ...).
    Q_PROPERTY(int mode READ mode NOTIFY stateChanged)
    Q_PROPERTY(QString octalText READ octalText NOTIFY stateChanged)
    Q_PROPERTY(QString unixText READ unixText NOTIFY stateChanged)
    Q_PROPERTY(QVariantList bits READ bits NOTIFY stateChanged)

    // The transient message ("" when none) and its tone (VXSnackbar's tones).
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(int messageTone READ messageTone NOTIFY messageChanged)

public:
    FilePropertiesState(PropertiesEntry entry, std::optional<qint64> itemCount,
                        FilePropertiesPresenter::PermissionAction action, QObject *parent = nullptr);

    QString name() const { return m_entry.name; }
    QString path() const { return m_entry.path; }
    QString mimeType() const { return m_entry.mimeType.value_or(QString()); }
    QString iconName() const;
    QString category() const;
    QString typeText() const;
    bool showSize() const { return m_entry.kind != PropertiesEntry::Kind::directory; }
    QString sizeText() const;
    QString containsText() const;
    QString locationText() const { return m_entry.parentPath; }
    QString modifiedText() const;

    bool hasPermissions() const { return m_entry.permissions.has_value(); }
    bool canEdit() const { return bool(m_action); }
    bool editing() const { return m_editing; }
    bool saving() const { return m_saving; }
    bool changed() const { return m_changed; }
    int mode() const { return m_mode; }
    QString octalText() const;
    QString unixText() const;
    QVariantList bits() const;

    QString message() const { return m_message; }
    int messageTone() const { return m_messageTone; }

    // Starts editing (only with an action).
    Q_INVOKABLE void startEditing();
    // Flips check box `index` (0..8) while editing and not saving.
    Q_INVOKABLE void toggle(int index);
    // Back to the entry's bits; editing and changed off.
    Q_INVOKABLE void cancel();
    // Runs the action with the edited mode (not while saving).
    Q_INVOKABLE void apply();
    // Puts the full path on the clipboard and says so for 2 seconds.
    Q_INVOKABLE void copyPath();

Q_SIGNALS:
    void stateChanged();
    void messageChanged();
    // The action answered (true, false or an exception): saving is over.
    void applyFinished();

private:
    void showMessage(const QString &text, int tone, int durationMs);

    PropertiesEntry m_entry;
    std::optional<qint64> m_itemCount;
    FilePropertiesPresenter::PermissionAction m_action;
    // What Cancel returns to: the entry's bits, then the last bits applied.
    int m_baseMode = 0;
    int m_mode = 0;
    bool m_editing = false;
    bool m_saving = false;
    bool m_changed = false;
    QString m_message;
    int m_messageTone = 0;
    QTimer m_messageTimer;
};
