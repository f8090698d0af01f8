/*
 * Puts a question, a check box and two buttons into a fixed-size dialog and wires them to the
 * settings and the application it is given. A click on the exit button writes the check box state
 * at once and reaches the application through the event loop, while the cancel button goes through
 * Impl to reject(). Focus and key handling work together so that a plain Return does not quit.
 * Fonts and colours are set at construction and again at each theme change, the texts only at
 * construction.
 */
#include "ui/dialogs/exit_dialog.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/settings/settings.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ui::dialogs {

// A QObject so that it can be the context of the connections below: deleting it cuts them. It
// points to the widgets but does not own them.
class ExitDialog::Impl : public QObject
{
public:
    explicit Impl(ExitDialog* dialog) : owner(dialog) {}

    // Uses both labels without a check, so it may run only after the constructor has created them.
    // Without a theme they keep their present look.
    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        questionText->setFont(theme->titleFont());
        questionText->setTextColor(theme->text().pressed(0));
        skipText->setFont(theme->textFont());
        skipText->setTextColor(theme->text().normal(0));
    }

    void onCancelClicked() { owner->reject(); }

    ExitDialog* owner;
    ui::controls::PlainText* questionText = nullptr;
    ui::controls::CheckBox* skipBox = nullptr;
    ui::controls::PlainText* skipText = nullptr;
    ui::controls::FlatButton* cancelButton = nullptr;
    ui::controls::FlatButton* exitButton = nullptr;
};

// The settings pointer is captured by the click handler, so the settings must live at least as
// long as the exit button can be clicked.
ExitDialog::ExitDialog(settings::Settings* settings, Application* application)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)), d(new Impl(this))
{
    setFixedSize(420_dpx, 198_dpy);

    d->questionText = new ui::controls::PlainText(this);
    // Created without a parent, like the two buttons; it becomes a child of the dialog, and is
    // deleted with it, once its row joins the main layout.
    d->skipBox = new ui::controls::CheckBox(nullptr, false, ui::controls::CheckBox::SwitcherStyle);
    d->skipBox->setFixedSize(27_dpx, 16_dpy);
    d->skipText = new ui::controls::PlainText(this);
    d->cancelButton = ui::controls::createCancelButton(QString());
    d->cancelButton->setRoundedRadius(6_dpy, ui::controls::FlatButton::All);
    d->cancelButton->setFixedHeight(30_dpy);
    d->exitButton = ui::controls::createActionButton(QString());
    d->exitButton->setRoundedRadius(6_dpx, ui::controls::FlatButton::All);
    d->exitButton->setFixedHeight(30_dpy);

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(40_dpx, 40_dpy, 40_dpx, 40_dpy);
    layout->addWidget(d->questionText, 0, Qt::AlignHCenter);
    layout->addSpacing(8_dpy);
    auto* const checkRow = new QHBoxLayout;
    // This row is not centred as the question is. Its margin adds to the layout's own, so the
    // check box starts 40 + 70 = 110 units from the dialog's edge, before DPI scaling.
    checkRow->setContentsMargins(70_dpx, 0, 0, 0);
    checkRow->setSpacing(8_dpx);
    checkRow->addWidget(d->skipBox);
    checkRow->addWidget(d->skipText, 0, Qt::AlignVCenter);
    layout->addLayout(checkRow);
    layout->addSpacing(24_dpy);
    auto* const buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12_dpx);
    buttons->addWidget(d->exitButton);
    buttons->addWidget(d->cancelButton);
    layout->addLayout(buttons);

    // The choice is stored first (direct), the quit comes after the click (queued), so the setting is on disk
    // before the event loop ends.
    if (settings)
        connect(d->exitButton, &ui::controls::FlatButton::clicked, this,
                [this, settings] { settings->setSkipExitDialog(d->skipBox->isChecked()); });
    if (application)
        connect(d->exitButton, &ui::controls::FlatButton::clicked, application, &ui::Application::exit,
                Qt::QueuedConnection);
    connect(d->cancelButton, &ui::controls::FlatButton::clicked, d, [this] { d->onCancelClicked(); });

    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d, [this] { d->updateTheme(); });
    d->updateTheme();

    // Set once: the question is asked while quitting, not worth following a language switch.
    d->questionText->setText(QCoreApplication::translate("ExitDialog", "Are you sure you want to exit Vezmora?"));
    d->skipText->setText(QCoreApplication::translate("ExitDialog", "Don\u2019t show this message again"));
    d->exitButton->setText(QCoreApplication::translate("MainMenu", "Exit"));
    d->cancelButton->setText(QCoreApplication::translate("Mix", "Cancel"));
}

ExitDialog::~ExitDialog()
{
    // Runs before the base classes delete the child widgets, so a theme change can no longer reach
    // labels that are gone.
    delete d;
}

void ExitDialog::showEvent(QShowEvent* event)
{
    // The base class handles the event first, so that the focus request made here comes last.
    DialogWidget::showEvent(event);
    d->cancelButton->setFocus(Qt::OtherFocusReason);
}

void ExitDialog::keyPressEvent(QKeyEvent* event)
{
    // The focused widget gets a key first; only what it ignores arrives here. Accepting the event
    // keeps it from the base class and from parent widgets. Qt reports the main key as Key_Return
    // and the keypad's as Key_Enter, so both are tested.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    DialogWidget::keyPressEvent(event);
}

} // namespace ui::dialogs

#include "moc_exit_dialog.cpp"
