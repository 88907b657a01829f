#pragma once
// A DialogPresenter for tests: answers confirm and input dialogs from a
// script instead of a window, and records what was asked.
//
//   ScriptedDialogPresenter dialogs;
//   dialogs.answerConfirm(true);                 // next confirm() -> true
//   dialogs.answerInput({"bad/name", "good"});   // typed in turn until the validator accepts one
//   dialogs.cancelInput();                       // next input() -> nothing
//   dialogs.answerChoice(2);                     // next choose() -> button 2
//   dialogs.answerChoice(std::nullopt);          // next choose() -> dismissed
//
// A request with no scripted answer waits until the test answers it
// (answerConfirm / answerInput / cancelInput called later), so a test can
// look at the state of a flow while its dialog is "open". Add the .cpp to
// the test's SOURCES.
#include "shared/controls/dialogpresenter.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <deque>
#include <optional>

class ScriptedDialogPresenter : public QObject, public DialogPresenter
{
    Q_OBJECT

public:
    // One input dialog as the test saw it.
    struct InputRecord
    {
        InputDialogRequest request;
        QStringList typed;  // texts submitted, in order
        QStringList errors; // validator errors shown for them
        std::optional<QString> result;
    };

    // Next confirm() resolves to `confirmed`.
    void answerConfirm(bool confirmed);
    // Next input(): submits the texts in turn; the first one the validator
    // accepts is the result. When all are rejected, the dialog is cancelled.
    void answerInput(QStringList texts);
    void answerInput(const QString &text) { answerInput(QStringList{text}); }
    // Next input() is cancelled.
    void cancelInput();

    // Next choose() resolves to the button `index`, or nothing (dismissed).
    void answerChoice(std::optional<int> index);

    // Requests waiting for an answer.
    int pendingConfirms() const { return m_waitingConfirms; }
    int pendingInputs() const { return m_waitingInputs; }
    int pendingChoices() const { return m_waitingChoices; }

    const QList<ConfirmDialogRequest> &confirmRequests() const { return m_confirmRequests; }
    const QList<InputRecord> &inputRecords() const { return m_inputRecords; }
    const QList<ChoiceDialogRequest> &choiceRequests() const { return m_choiceRequests; }

    QCoro::Task<bool> confirm(ConfirmDialogRequest request) override;
    QCoro::Task<std::optional<QString>> input(InputDialogRequest request) override;
    QCoro::Task<std::optional<int>> choose(ChoiceDialogRequest request) override;

Q_SIGNALS:
    void scriptChanged();
    void requested();

private:
    std::deque<bool> m_confirmAnswers;
    std::deque<std::optional<QStringList>> m_inputAnswers; // nullopt: cancel
    int m_waitingConfirms = 0;
    int m_waitingInputs = 0;
    std::deque<std::optional<int>> m_choiceAnswers;
    int m_waitingChoices = 0;
    QList<ChoiceDialogRequest> m_choiceRequests;
    QList<ConfirmDialogRequest> m_confirmRequests;
    QList<InputRecord> m_inputRecords;
};
