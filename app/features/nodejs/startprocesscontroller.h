#pragma once
// The start dialog's form: mode, PM2 switch, fields, validation, and the
// start through ProcessActions. finished(true) once a process started;
// a failure stays in the dialog as errorText.
#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>

class ProcessActions;

class StartProcessController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the dashboard")
public:
    enum Mode { NpmStart, NpmScript, NodeScript };
    Q_ENUM(Mode)
private:
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(QString modeDescription READ modeDescription NOTIFY changed)
    Q_PROPERTY(bool pm2Available READ pm2Available CONSTANT)
    Q_PROPERTY(bool usePm2 READ usePm2 WRITE setUsePm2 NOTIFY changed)
    // PM2 is available and switched on.
    Q_PROPERTY(bool withPm2 READ withPm2 NOTIFY changed)
    // The fields, as typed (never trimmed).
    Q_PROPERTY(QString workingDirectory MEMBER m_workingDirectory NOTIFY changed)
    Q_PROPERTY(QString scriptName MEMBER m_scriptName NOTIFY changed)
    Q_PROPERTY(QString scriptPath MEMBER m_scriptPath NOTIFY changed)
    Q_PROPERTY(QString processName MEMBER m_processName NOTIFY changed)
    Q_PROPERTY(QString logFile MEMBER m_logFile NOTIFY changed)
    // Messages under the fields after a start was tried; "" when valid.
    Q_PROPERTY(QString workingDirectoryError READ workingDirectoryError NOTIFY changed)
    Q_PROPERTY(QString scriptNameError READ scriptNameError NOTIFY changed)
    Q_PROPERTY(QString scriptPathError READ scriptPathError NOTIFY changed)
    Q_PROPERTY(bool workingDirectoryRequired READ workingDirectoryRequired NOTIFY changed)
    Q_PROPERTY(bool starting READ starting NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    StartProcessController(QString serverId, bool pm2Available, std::shared_ptr<ProcessActions> actions,
                           QObject *parent = nullptr);

    int mode() const { return m_mode; }
    void setMode(int mode);
    QString modeDescription() const;
    bool pm2Available() const { return m_pm2Available; }
    bool usePm2() const { return m_usePm2; }
    void setUsePm2(bool on);
    bool withPm2() const { return m_usePm2 && m_pm2Available; }
    bool workingDirectoryRequired() const { return m_mode != NodeScript; }
    QString workingDirectoryError() const;
    QString scriptNameError() const;
    QString scriptPathError() const;
    bool starting() const { return m_starting; }
    QString errorText() const { return m_error; }

    void setField(const char *name, const QString &value) { setProperty(name, QVariant(value)); }
    // Validates, then starts; true once started (finished(true) is emitted).
    QCoro::Task<bool> startNow();
    Q_INVOKABLE void start() { startNow(); }

Q_SIGNALS:
    void changed();
    void finished(bool started);

private:
    bool valid() const;
    QString m_serverId;
    bool m_pm2Available;
    std::shared_ptr<ProcessActions> m_actions;
    int m_mode = NpmStart;
    bool m_usePm2;
    QString m_workingDirectory;
    QString m_scriptName;
    QString m_scriptPath;
    QString m_processName;
    QString m_logFile;
    bool m_validated = false;
    bool m_starting = false;
    QString m_error;
};
