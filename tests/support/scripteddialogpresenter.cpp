/*
 * Answers dialog requests from queues, one for each kind of dialog. A request is recorded and
 * announced through requested() before it looks for an answer, then takes the front of its queue.
 * While that queue is empty it is suspended on scriptChanged(), which the answer methods emit
 * after appending.
 */
#include "scripteddialogpresenter.h"

#include "base/utils/signalwait.h"

void ScriptedDialogPresenter::answerConfirm(bool confirmed)
{
    m_confirmAnswers.push_back(confirmed);
    Q_EMIT scriptChanged();
}

void ScriptedDialogPresenter::answerInput(QStringList texts)
{
    m_inputAnswers.push_back(std::move(texts));
    Q_EMIT scriptChanged();
}

void ScriptedDialogPresenter::cancelInput()
{
    m_inputAnswers.push_back(std::nullopt);
    Q_EMIT scriptChanged();
}

QCoro::Task<bool> ScriptedDialogPresenter::confirm(ConfirmDialogRequest request)
{
    m_confirmRequests.append(request);
    Q_EMIT requested();
    // Stays raised while the coroutine is suspended, which is what pendingConfirms() reports. The
    // loop checks its queue again after each wake-up, because answers to other kinds of dialog
    // emit the same signal.
    ++m_waitingConfirms;
    while (m_confirmAnswers.empty()) co_await SignalWait::nextEmission(this, &ScriptedDialogPresenter::scriptChanged);
    --m_waitingConfirms;
    const bool answer = m_confirmAnswers.front();
    m_confirmAnswers.pop_front();
    co_return answer;
}

QCoro::Task<std::optional<QString>> ScriptedDialogPresenter::input(InputDialogRequest request)
{
    // An index is kept across the wait, not a reference: another input() may append meanwhile and
    // move the records.
    const int index = m_inputRecords.size();
    m_inputRecords.append(InputRecord{request, {}, {}, std::nullopt});
    Q_EMIT requested();
    ++m_waitingInputs;
    while (m_inputAnswers.empty()) co_await SignalWait::nextEmission(this, &ScriptedDialogPresenter::scriptChanged);
    --m_waitingInputs;
    const std::optional<QStringList> texts = m_inputAnswers.front();
    m_inputAnswers.pop_front();

    std::optional<QString> result;
    if (texts) {
        for (const QString &text : *texts) {
            m_inputRecords[index].typed.append(text);
            const std::optional<QString> error = request.validator ? request.validator(text) : std::nullopt;
            // An empty error string counts as acceptance, just as no error does.
            if (error && !error->isEmpty()) {
                m_inputRecords[index].errors.append(*error);
                continue;
            }
            result = text;
            break;
        }
    }
    // Still nullopt after a cancel or when the validator refused every text.
    m_inputRecords[index].result = result;
    co_return result;
}

void ScriptedDialogPresenter::answerChoice(std::optional<int> index)
{
    m_choiceAnswers.push_back(index);
    Q_EMIT scriptChanged();
}

QCoro::Task<std::optional<int>> ScriptedDialogPresenter::choose(ChoiceDialogRequest request)
{
    m_choiceRequests.append(request);
    Q_EMIT requested();
    ++m_waitingChoices;
    while (m_choiceAnswers.empty()) co_await SignalWait::nextEmission(this, &ScriptedDialogPresenter::scriptChanged);
    --m_waitingChoices;
    const std::optional<int> answer = m_choiceAnswers.front();
    m_choiceAnswers.pop_front();
    co_return answer;
}
