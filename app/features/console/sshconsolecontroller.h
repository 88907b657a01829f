#pragma once
// The SSH console's logic: output lines, history, the working directory kept
// across commands, interrupt, copy and clear, and the server's saved commands
// in the box "ssh_console" (key "saved_" + server id). Commands run inside
// the trust prompt with the parameters of the open connection. Usable
// without a window (tests script the dialogs and the trust prompt).
#include "consolemodels.h"
#include "engine/enginerecords.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppRouter;
class Box;
class ConsoleService;
class DialogPresenter;
class TrustPromptPresenter;

class SshConsoleController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")
    // "SSH Console — name".
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString serverName READ serverName CONSTANT)
    // The working directory, or "~" for the login directory.
    Q_PROPERTY(QString directoryText READ directoryText NOTIFY changed)
    Q_PROPERTY(bool executing READ executing NOTIFY changed)
    Q_PROPERTY(ConsoleLineModel *lines READ lines CONSTANT)
    Q_PROPERTY(SavedCommandModel *savedCommands READ savedCommands CONSTANT)
    Q_PROPERTY(bool showSavedPanel READ showSavedPanel WRITE setShowSavedPanel NOTIFY changed)

public:
    static constexpr const char *boxName = "ssh_console";

    struct Inputs
    {
        std::optional<ConnectionParams> connection; // none: no open connection for this server
        QString serverId;
        QString serverName;
        QString initialPath;
    };
    struct Uses
    {
        std::shared_ptr<ConsoleService> service;
        std::function<std::shared_ptr<Box>()> box; // may throw: saved commands are then off
        std::shared_ptr<TrustPromptPresenter> trustPrompt;
        AppRouter *router = nullptr;
    };
    SshConsoleController(Inputs inputs, Uses uses, QObject *parent = nullptr);
    ~SshConsoleController() override;

    void setDialogPresenter(std::shared_ptr<DialogPresenter> presenter);

    QString title() const;
    QString serverName() const { return m_inputs.serverName; }
    QString workingDirectory() const { return m_workingDirectory; }
    QString directoryText() const;
    bool executing() const { return m_isExecuting; }
    ConsoleLineModel *lines() const { return m_lines; }
    SavedCommandModel *savedCommands() const { return m_saved; }
    bool showSavedPanel() const { return m_showSavedPanel; }
    void setShowSavedPanel(bool on);
    const QStringList &history() const { return m_history; }
    int historyIndex() const { return m_historyIndex; }

    // Enter or the send button: the field's text, trimmed; nothing when empty.
    Q_INVOKABLE void submit(const QString &fieldText) { executeCommand(fieldText.trimmed()); }
    // The history entry to put into the field; undefined: leave the field.
    Q_INVOKABLE QVariant historyPrevious();
    Q_INVOKABLE QVariant historyNext();
    // Ctrl+C. Returns true when the field is to be cleared.
    Q_INVOKABLE bool interrupt(const QString &fieldText);
    Q_INVOKABLE void copyOutput();
    Q_INVOKABLE void clearOutput();
    // Asks for a label (pre-filled with the command), then saves.
    Q_INVOKABLE void saveCurrent(const QString &fieldText) { saveCurrentNow(fieldText); }
    Q_INVOKABLE void deleteSaved(int index);
    Q_INVOKABLE QString savedCommandAt(int index) const;
    Q_INVOKABLE void close();

    // Runs C; completes when its result was printed or dropped.
    QCoro::Task<void> executeCommand(QString command);
    QCoro::Task<bool> saveCurrentNow(QString fieldText);
    // Appends {label, command} when the trimmed label is not empty.
    bool addSaved(const QString &label, const QString &command);
    QString outputText() const;

Q_SIGNALS:
    void changed();
    // The field is to get the keyboard focus (after each command).
    void focusRequested();
    void notified(const QString &text);
    void closed();

private:
    void print(const QString &text, ConsoleLineType type);
    void printBlock(const QString &text, ConsoleLineType type);
    void loadSaved();
    void storeSaved();
    DialogPresenter &dialogs();

    Inputs m_inputs;
    Uses m_uses;
    ConsoleLineModel *m_lines;
    SavedCommandModel *m_saved;
    std::shared_ptr<Box> m_box;
    QStringList m_history;
    int m_historyIndex = -1;
    bool m_isExecuting = false;
    QString m_workingDirectory;
    bool m_showSavedPanel = false;
    int m_commandGeneration = 0;
    bool m_closed = false;
    std::shared_ptr<DialogPresenter> m_dialogs;
};
