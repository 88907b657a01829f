#pragma once
// DialogPresenter over the kit's VXConfirmDialog, VXInputDialog and
// VXChoiceDialog, shown in the current window.
#include "dialogpresenter.h"
#include "qmldialoghost.h"

class QmlDialogPresenter : public DialogPresenter
{
public:
    explicit QmlDialogPresenter(QmlDialogHost::WindowProvider windowProvider = {});

    QCoro::Task<bool> confirm(ConfirmDialogRequest request) override;
    QCoro::Task<std::optional<QString>> input(InputDialogRequest request) override;
    QCoro::Task<std::optional<int>> choose(ChoiceDialogRequest request) override;

private:
    QmlDialogHost m_host;
};
