/*
 * Builds a two-tab dialog and runs the form of the chosen tab. The tab index held by Impl decides
 * which form is shown, which one the apply button and Return start, and what the button says. The
 * forms do the work and report back by signals: these lock and unlock the dialog around a request,
 * keep the apply button in step with the form, and close the dialog on completion. Return is
 * caught by an event filter before the fields see it.
 */
#include "ui/im/dialogs/add_contact_dialog.h"

#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/separator.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/forms/add_existing_user_form.h"
#include "ui/im/forms/form_rules.h"
#include "ui/im/forms/invite_user_form.h"
#include "ui/im/widgets/im_line_edit.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ui::im {

namespace {

// ExistingUserTab and InviteTab are the real tabs. NoTab is only the value before the first
// selection: it differs from both, so the constructor's selectTab(ExistingUserTab) is not
// dismissed as "already current".
enum Tab
{
    ExistingUserTab = 0,
    InviteTab = 1,
    NoTab = 2,
};

// A tab is a button reduced to its text: no border, no background, square corners. Only the
// colours of state 0, the tab that is not current, are set here; updateTheme sets those of state
// 1.
ui::controls::FlatButton* createTabButton()
{
    auto* const button = new ui::controls::FlatButton(nullptr, ui::controls::FlatButton::Custom);
    button->setRoundedRadius(0, ui::controls::FlatButton::All);
    button->setEnabledBorder(false);
    button->setEnabledBackground(false);
    ui::common::ColorTable text;
    text.setStateColors(0, QColor(QStringLiteral("#94A2A8")), QColor(QStringLiteral("#667A83")),
                        QColor(QStringLiteral("#667A83")), QColor(QStringLiteral("#94A2A8")));
    button->setTextColors(text);
    QFont font = ui::fonts::mediumPx(12_dpy);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    button->setFixedHeight(16_dpy);
    return button;
}

void styleBottomButton(ui::controls::FlatButton* button)
{
    button->setFixedHeight(30_dpy);
    button->setRoundedRadius(6_dpy, ui::controls::FlatButton::All);
    button->setFont(ui::fonts::mediumPx(12_dpy));
}

} // namespace

class AddContactDialog::Impl : public ui::WidgetImplBase
{
public:
    // The tab buttons, forms and bottom buttons start without a parent. They become the dialog's
    // children when the layouts that hold them are joined to its top layout, and are deleted with
    // it from then on.
    Impl(AddContactDialog* owner, core::facade::Messaging* messaging)
        : dialog(owner), existingUserTab(createTabButton()), inviteTab(createTabButton()),
          closeButton(new ui::controls::IconedButton(QStringLiteral(":images/im/close"), owner)),
          existingUserForm(new AddExistingUserForm(messaging)), inviteForm(new InviteUserForm(messaging)),
          cancelButton(ui::controls::createCancelButton(QString())),
          applyButton(ui::controls::createActionButton(QString()))
    {
        dialog->setMinimumWidth(300_dpx);
        connectForm(existingUserForm);
        connectForm(inviteForm);
        // Both forms start hidden because selectTab hides only the form it leaves; without this
        // the invite form would show below the first one.
        existingUserForm->hide();
        inviteForm->hide();

        connect(existingUserTab, &ui::controls::BaseButton::clicked, this, [this] { selectTab(ExistingUserTab); });
        connect(inviteTab, &ui::controls::BaseButton::clicked, this, [this] { selectTab(InviteTab); });
        styleBottomButton(applyButton);
        styleBottomButton(cancelButton);
        connect(applyButton, &ui::controls::BaseButton::clicked, this, [this] { doLogic(); });
        connect(cancelButton, &ui::controls::BaseButton::clicked, dialog, [this] { dialog->reject(); });
        closeButton->setCursor(Qt::PointingHandCursor);
        connect(closeButton, &ui::controls::BaseButton::clicked, dialog, [this] { dialog->reject(); });

        auto* const header = new QHBoxLayout;
        header->setContentsMargins(16_dpx, 15_dpy, 15_dpx, 15_dpy);
        header->setSpacing(0);
        header->addWidget(existingUserTab, 0, Qt::AlignLeft | Qt::AlignVCenter);
        header->addSpacing(24_dpx);
        header->addWidget(inviteTab, 0, Qt::AlignLeft | Qt::AlignVCenter);
        header->addStretch(1);
        header->addWidget(closeButton, 0, Qt::AlignRight | Qt::AlignVCenter);

        auto* const separator = new ui::controls::Separator(dialog);
        separator->setFixedHeight(2_dpy);
        QColor line(QStringLiteral("#D0E2EA"));
        line.setAlphaF(0.5);
        separator->setFillColor(line);

        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(16_dpx);
        buttons->addWidget(cancelButton);
        buttons->addWidget(applyButton);

        auto* const body = new QVBoxLayout;
        body->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
        body->setSpacing(0);
        body->addWidget(existingUserForm);
        body->addWidget(inviteForm);
        body->addSpacing(16_dpy);
        body->addLayout(buttons);

        auto* const layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addLayout(header);
        layout->addWidget(separator);
        layout->addLayout(body);

        selectTab(ExistingUserTab);
        retranslateUI();
        updateTheme();
        // The fields would take Return themselves (they let the focus go): the dialog's own handling comes first.
        for (QObject* const watched : keyTargets())
            watched->installEventFilter(this);
    }

    // The dialog destroys its members before its QWidget base deletes the child widgets, so the
    // fields still exist here and can be searched for again.
    ~Impl() override
    {
        for (QObject* const watched : keyTargets())
            watched->removeEventFilter(this);
    }

    // The dialog and each ImLineEdit below it at the time of the call. The search finds a field
    // only once its form belongs to the dialog, so the constructor must build the layouts before
    // it installs the filters; a field added later would not be watched.
    QList<QObject*> keyTargets() const
    {
        QList<QObject*> targets{dialog};
        for (ImLineEdit* const edit : dialog->findChildren<ImLineEdit*>())
            targets.append(edit);
        return targets;
    }

    // The current tab's dark grey where it reads on the dialog's ground.
    void updateTheme() override
    {
        for (ui::controls::FlatButton* const tabButton : {existingUserTab, inviteTab}) {
            // Works on a copy of the button's table, so the colours of state 0 survive when the
            // changed table is set again.
            ui::common::ColorTable text = tabButton->textColors();
            text.setStateColors(1, readableOnDialog(QColor(QStringLiteral("#546066"))));
            tabButton->setTextColors(text);
        }
    }

    // Wires one form to the dialog; both forms get the same connections. Disabling the dialog also
    // disables the children, so during a request the fields, tabs and buttons take no input,
    // whatever updateApplyButtonEnabled asks for. On finished the dialog is enabled first, and the
    // apply button then follows the current form again.
    void connectForm(AddContactForm* form)
    {
        connect(form, &AddContactForm::logicEnabledChanged, this, [this] { updateApplyButtonEnabled(); });
        connect(form, &AddContactForm::started, this, [this] {
            dialog->setEnabled(false);
            updateApplyButtonEnabled();
        });
        connect(form, &AddContactForm::finished, this, [this] {
            dialog->setEnabled(true);
            updateApplyButtonEnabled();
        });
        // Queued: the form has finished emitting before the dialog closes.
        connect(
            form, &AddContactForm::completed, this, [this] { dialog->accept(); }, Qt::QueuedConnection);
    }

    // Null only while the tab is NoTab, that is, until the constructor has selected the first tab.
    AddContactForm* currentForm() const
    {
        switch (tab) {
        case ExistingUserTab:
            return existingUserForm;
        case InviteTab:
            return inviteForm;
        default:
            return nullptr;
        }
    }

    // Does not ask the form whether it is ready: a disabled apply button sends no click, and
    // eventFilter tests the button before it calls this.
    void doLogic()
    {
        if (AddContactForm* const form = currentForm())
            form->doLogic();
    }

    void updateApplyButtonEnabled()
    {
        AddContactForm* const form = currentForm();
        applyButton->setEnabled(form && form->isLogicEnabled());
    }

    // Expects ExistingUserTab or InviteTab, since the new form is used without a null check. On
    // the first call the tab goes from 2 to 0: there is no previous form to hide, the
    // existing-user form is shown, and the tab buttons get states 1 and 0.
    void selectTab(int index)
    {
        if (index == tab)
            return;
        // Must come before the index changes, because currentForm looks the form up by it.
        if (AddContactForm* const previous = currentForm())
            previous->hide();
        tab = index;
        currentForm()->show();
        existingUserTab->activateState(tab == ExistingUserTab ? 1 : 0);
        inviteTab->activateState(tab == InviteTab ? 1 : 0);
        retranslateApply();
        updateApplyButtonEnabled();
        currentForm()->setFocus(Qt::OtherFocusReason);
    }

    // Kept apart from retranslateUI because this text changes with the tab as well as with the
    // language.
    void retranslateApply()
    {
        applyButton->setText(tab == InviteTab ? QCoreApplication::translate("ImWindow", "Invite Contact")
                                              : QCoreApplication::translate("ImWindow", "Add Contact"));
    }

    void retranslateUI() override
    {
        existingUserTab->setText(QCoreApplication::translate("ImWindow", "Add Existing User"));
        inviteTab->setText(QCoreApplication::translate("ImWindow", "Invite User"));
        cancelButton->setText(QCoreApplication::translate("Mix", "Cancel"));
        closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
        retranslateApply();
    }

    // Return is swallowed even when the apply button is disabled, so neither the field nor the
    // dialog acts on it. During a request the button counts as disabled through its disabled
    // parent, and Return starts no second one.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isReturnKeyPress(*event))
            return QObject::eventFilter(watched, event);
        if (applyButton->isEnabled())
            doLogic();
        return true;
    }

    // Impl holds plain pointers and deletes none of these widgets; they belong to the dialog.
    AddContactDialog* const dialog;
    ui::controls::FlatButton* const existingUserTab;
    ui::controls::FlatButton* const inviteTab;
    ui::controls::IconedButton* const closeButton;
    AddExistingUserForm* const existingUserForm;
    InviteUserForm* const inviteForm;
    ui::controls::FlatButton* const cancelButton;
    ui::controls::FlatButton* const applyButton;
    int tab = NoTab;
};

AddContactDialog::AddContactDialog(core::facade::Messaging* messaging)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents())
{
    d = std::make_unique<Impl>(this, messaging);
}

AddContactDialog::~AddContactDialog() = default;

void AddContactDialog::reset()
{
    d->existingUserForm->reset();
    d->inviteForm->reset();
}

// Focus that lands on the dialog itself is passed on to the form of the current tab.
void AddContactDialog::focusInEvent(QFocusEvent* event)
{
    DialogWidget::focusInEvent(event);
    if (QWidget* const form = d->currentForm())
        form->setFocus(Qt::OtherFocusReason);
}

} // namespace ui::im
