/*
 * Turns typed dialog requests into property maps for the kit's QML dialogs and their untyped
 * answers back into C++ values. Each method fills a map, awaits QmlDialogHost::run() and then
 * checks the QVariant, so a missing or unusable answer becomes false or nothing. Requests are
 * taken by value and live in the coroutine frame, which keeps them valid across the wait.
 */
#include "qmldialogpresenter.h"

#include <QObject>
#include <QQmlEngine>
#include <memory>

namespace {

// Hands a C++ validator to VXInputDialog, which calls validate(text).
class ValidatorBridge : public QObject
{
    Q_OBJECT
public:
    explicit ValidatorBridge(InputValidator validator) : m_validator(std::move(validator)) {}

    // Folds "no error" into an empty string, because QML receives a plain text rather than an
    // optional. A validator must therefore give a non-empty text to reject: an empty error reads
    // the same as acceptance.
    Q_INVOKABLE QString validate(const QString &text) const
    {
        // Calling an empty std::function would throw std::bad_function_call.
        if (!m_validator) return QString();
        return m_validator(text).value_or(QString());
    }

private:
    InputValidator m_validator;
};

} // namespace

QmlDialogPresenter::QmlDialogPresenter(QmlDialogHost::WindowProvider windowProvider) : m_host(std::move(windowProvider))
{}

QCoro::Task<bool> QmlDialogPresenter::confirm(ConfirmDialogRequest request)
{
    // (Arguments are built outside co_await: g++ 12 rejects literals and braced lists inside it.)
    const QString file = QStringLiteral("VXConfirmDialog.qml");
    QVariantMap properties{{QStringLiteral("iconName"), request.icon},
                           {QStringLiteral("title"), request.title},
                           {QStringLiteral("message"), request.message}};
    // Left out, the dialog's own "Confirm".
    if (!request.confirmLabel.isEmpty()) properties.insert(QStringLiteral("confirmLabel"), request.confirmLabel);
    const auto answer = co_await m_host.run(file, properties);
    // No answer at all counts as not confirmed, so a caller can't mistake a closed window for
    // consent.
    co_return answer.has_value() && answer->toBool();
}

QCoro::Task<std::optional<QString>> QmlDialogPresenter::input(InputDialogRequest request)
{
    // Lives until the dialog has answered; the dialog never calls it afterwards.
    auto bridge = std::make_unique<ValidatorBridge>(request.validator);
    // The unique_ptr owns the bridge; the QML engine must not collect it as well.
    QQmlEngine::setObjectOwnership(bridge.get(), QQmlEngine::CppOwnership);
    const QString file = QStringLiteral("VXInputDialog.qml");
    // The bridge is passed explicitly as a QObject pointer, the form in which QML can call its
    // invokable validate().
    QVariantMap properties{{QStringLiteral("title"), request.title},
                           {QStringLiteral("label"), request.label},
                           {QStringLiteral("hint"), request.hint},
                           {QStringLiteral("validator"), QVariant::fromValue<QObject *>(bridge.get())},
                           {QStringLiteral("initialValue"), request.initialValue},
                           {QStringLiteral("message"), request.message},
                           {QStringLiteral("obscureText"), request.obscureText}};
    if (!request.confirmLabel.isEmpty()) properties.insert(QStringLiteral("confirmLabel"), request.confirmLabel);
    const auto answer = co_await m_host.run(file, properties);
    // Three forms of "cancelled": the host returned nothing, or the dialog answered null or
    // undefined.
    if (!answer || answer->isNull() || !answer->isValid()) co_return std::nullopt;
    co_return answer->toString();
}

QCoro::Task<std::optional<int>> QmlDialogPresenter::choose(ChoiceDialogRequest request)
{
    const QString file = QStringLiteral("VXChoiceDialog.qml");
    QVariantMap properties{{QStringLiteral("iconName"), request.icon},
                           {QStringLiteral("title"), request.title},
                           {QStringLiteral("message"), request.message},
                           {QStringLiteral("buttons"), request.buttons},
                           {QStringLiteral("filledIndex"), request.filledIndex},
                           {QStringLiteral("danger"), request.danger},
                           {QStringLiteral("styledMessage"), request.styledMessage}};
    const auto answer = co_await m_host.run(file, properties);
    if (!answer || answer->isNull() || !answer->isValid()) co_return std::nullopt;
    bool ok = false;
    const int index = answer->toInt(&ok);
    // The index is checked against the buttons that were asked about, so callers can use it
    // directly. With two buttons, 0 and 1 pass, while -1, 2 or a value that isn't a number give
    // nothing.
    if (!ok || index < 0 || index >= request.buttons.size()) co_return std::nullopt;
    co_return index;
}

#include "qmldialogpresenter.moc"
