#pragma once
// The dialogs C++ flows wait for, behind an interface: the app shows the
// kit's QML dialogs (QmlDialogPresenter); tests answer from a script
// (tests/support/scripteddialogpresenter.h).
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What VXConfirmDialog asks (its properties iconName, title, message, confirmLabel).
struct ConfirmDialogRequest
{
    QString icon; // Material icon name, may be empty
    QString title;
    QString message;
    QString confirmLabel; // empty: the catalogue's "Confirm"
};

// Returns the error text to show under the field, or nothing when the text is acceptable.
using InputValidator = std::function<std::optional<QString>(const QString &text)>;

// What VXInputDialog asks (its properties of the same names).
struct InputDialogRequest
{
    QString title;
    QString label;
    QString hint;
    QString confirmLabel;     // empty: the catalogue's "Confirm"
    InputValidator validator; // may be empty: every text is accepted
    QString initialValue;
    QString message;
    bool obscureText = false;
};

// A question with several answers (VXChoiceDialog): the buttons in the order
// given, left to right; at most one is filled (the default answer), drawn
// red when `danger`.
struct ChoiceDialogRequest
{
    QString icon; // Material icon name, may be empty
    QString title;
    QString message;
    QStringList buttons;
    int filledIndex = -1; // -1: none filled
    bool danger = false;
    // The message is Qt's styled text (<b>, <i>, <br>); its parts must be escaped.
    bool styledMessage = false;
};

class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;

    // true when confirmed; false when cancelled, closed with Escape or dismissed,
    // or when there is no window to show it in.
    virtual QCoro::Task<bool> confirm(ConfirmDialogRequest request) = 0;

    // The accepted text, or nothing when cancelled. A text the validator
    // rejects keeps the dialog open with the error under the field.
    virtual QCoro::Task<std::optional<QString>> input(InputDialogRequest request) = 0;

    // The index of the pressed button, or nothing when dismissed (Escape,
    // closed) or when there is no window to show it in.
    virtual QCoro::Task<std::optional<int>> choose(ChoiceDialogRequest request) = 0;
};
