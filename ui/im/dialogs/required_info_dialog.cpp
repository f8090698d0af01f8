#include "ui/im/dialogs/required_info_dialog.h"

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "libcore/im/my_contact.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/im/forms/form_rules.h"
#include "ui/im/forms/info_form.h"
#include "ui/im/forms/verify_email_form.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::im {

class RequiredInfoDialog::Impl : public QObject
{
public:
    Impl(RequiredInfoDialog* owner, core::facade::Messaging* facade) : dialog(owner), messaging(facade)
    {
        dialog->setMinimumWidth(358_dpx);
        createWidgets();
        formLayout = new QVBoxLayout;
        formLayout->setContentsMargins(0, 0, 0, 0);
        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(10_dpx);
        buttons->addWidget(cancelButton);
        buttons->addWidget(applyButton);

        auto* const layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(20_dpx, 16_dpy, 20_dpx, 20_dpy);
        layout->setSpacing(0);
        layout->addWidget(title);
        layout->addLayout(formLayout, 1);
        layout->addLayout(buttons);
        layout->addStretch(1);

        if (hasAllDetails())
            showVerifyStep();
        else
            showInfoStep();
    }

    void createWidgets()
    {
        title = new ui::controls::PlainText;
        title->setFont(ui::fonts::mediumPx(14_dpy));
        title->setTextColor(readableOnDialog(QColor(QStringLiteral("#222222"))));
        applyButton = ui::controls::createActionButton(QString());
        cancelButton = ui::controls::createCancelButton(QString());
        for (ui::controls::FlatButton* const button : {cancelButton, applyButton}) {
            button->setFixedSize(110_dpx, 30_dpy);
            button->setRoundedRadius(6_dpy, ui::controls::FlatButton::All);
        }
        connect(applyButton, &ui::controls::BaseButton::clicked, this, [this] { onApplyClicked(); });
        connect(cancelButton, &ui::controls::BaseButton::clicked, this, [this] { dialog->reject(); });
    }

    bool hasAllDetails() const
    {
        if (!messaging)
            return false;
        core::im::MyContact const& mine = messaging->myContact();
        return !mine.contact()->email().isEmpty() && !mine.firstName().isEmpty() && !mine.lastName().isEmpty() &&
               !mine.contact()->username().isEmpty();
    }

    bool verified() const { return messaging && messaging->myContact().hasConfirmedEmail(); }

    // Takes the form out of the layout; it goes once the signal that led here has been handled.
    template <class Form> void retire(QPointer<Form>& form)
    {
        if (!form)
            return;
        formLayout->removeWidget(form);
        form->hide();
        form->deleteLater();
        form = nullptr;
    }

    void showInfoStep()
    {
        retire(verifyForm);
        if (!infoForm) {
            infoForm = new InfoForm(messaging);
            connect(infoForm, &InfoForm::logicEnabledChanged, this, [this] { updateApplyButtonEnabled(); });
            connect(
                infoForm, &InfoForm::infoConfirmed, this, [this] { onInfoConfirmed(); }, Qt::QueuedConnection);
            formLayout->addWidget(infoForm);
        }
        title->setText(QCoreApplication::translate("ImWindow", "An update to your account is required"));
        applyButton->setText(QCoreApplication::translate("ImWindow", "Submit"));
        cancelButton->setText(QCoreApplication::translate("Mix", "Cancel"));
        updateApplyButtonEnabled();
    }

    void showVerifyStep()
    {
        retire(infoForm);
        if (!verifyForm) {
            verifyForm = new VerifyEmailForm(messaging);
            connect(
                verifyForm, &VerifyEmailForm::requiredChangeEmail, this, [this] { showInfoStep(); },
                Qt::QueuedConnection);
            connect(
                verifyForm, &VerifyEmailForm::emailVerificationSubmitted, this, [this] { dialog->accept(); },
                Qt::QueuedConnection);
            formLayout->addWidget(verifyForm);
        }
        title->setText(QCoreApplication::translate("ImWindow", "Verify your email address"));
        applyButton->setText(QCoreApplication::translate("ImWindow", "Continue"));
        cancelButton->setText(QCoreApplication::translate("Mix", "Cancel"));
        updateApplyButtonEnabled();
    }

    void updateApplyButtonEnabled() { applyButton->setEnabled(!infoForm || infoForm->isLogicEnabled()); }

    void onApplyClicked()
    {
        if (infoForm)
            infoForm->doLogic();
        else if (verifyForm)
            verifyForm->doLogic();
    }

    void onInfoConfirmed()
    {
        if (verified())
            dialog->accept();
        else
            showVerifyStep();
    }

    RequiredInfoDialog* const dialog;
    core::facade::Messaging* const messaging;
    ui::controls::PlainText* title = nullptr;
    QPointer<InfoForm> infoForm;
    QPointer<VerifyEmailForm> verifyForm;
    QVBoxLayout* formLayout = nullptr;
    ui::controls::FlatButton* cancelButton = nullptr;
    ui::controls::FlatButton* applyButton = nullptr;
};

RequiredInfoDialog::RequiredInfoDialog(core::facade::Messaging* messaging)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents())
{
    d = std::make_unique<Impl>(this, messaging);
}

RequiredInfoDialog::~RequiredInfoDialog() = default;

QSize RequiredInfoDialog::sizeForPresenter() const
{
    return QLayout::closestAcceptableSize(this, QSize(-1, -1));
}

} // namespace ui::im
