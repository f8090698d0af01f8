/*
 * Builds and runs a small modal form that asks for one name. The constructor makes the widgets,
 * stacks them in rows and wires the buttons; a private helper object holds pointers to them and
 * receives the theme and text signals. Typing leads to a queued check that switches the save
 * button, and a click on that button leads to the overridden accept(), which tests the text once
 * more before the base class closes the dialog. Title and starting name have to be set before the
 * dialog is shown, because showing it selects whatever the field holds.
 */
#include "ui/tools/titles/save_dialog.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::tools::lower_third {

// Points at the dialog's widgets without owning them: the layouts make them children of the
// dialog, which deletes them. Being a QObject, it can be the receiver of connections that end when
// it is deleted.
class SaveLowerThirdDialog::Impl : public QObject
{
    Q_OBJECT

public:
    explicit Impl(SaveLowerThirdDialog* dialog) : dialog(dialog) {}

public slots:
    // Runs once from the constructor and again at each themeChanged. Without a current theme the
    // widgets keep the look they have.
    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        titleText->setFont(theme->titleFont());
        nameEdit->setFont(theme->titleFont());
        titleText->setTextColor(theme->text().pressed(0));
        upperSeparator->setFillColor(theme->backgroundDark());
        lowerSeparator->setFillColor(theme->backgroundDark());
        upperSeparator->update();
        lowerSeparator->update();
    }

    // Reads the field instead of a signal argument, so a delayed call judges the text as it is by
    // then. Only emptiness counts: a single blank enables the button.
    void textChanged() { saveButton->setEnabled(!nameEdit->text().isEmpty()); }

public:
    SaveLowerThirdDialog* dialog;
    ui::controls::PlainText* titleText = nullptr;
    ui::controls::LineEdit* nameEdit = nullptr;
    ui::controls::FlatButton* cancelButton = nullptr;
    ui::controls::FlatButton* saveButton = nullptr;
    ui::controls::FlatButton* closeButton = nullptr;
    ui::controls::Separator* upperSeparator = nullptr;
    ui::controls::Separator* lowerSeparator = nullptr;
};

SaveLowerThirdDialog::SaveLowerThirdDialog()
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)), d(new Impl(this))
{
    using ui::controls::FlatButton;
    // The width is the field's 268 plus the body's side margins: 16 + 268 + 16 = 300. Change the
    // three together.
    setFixedSize(300_dpx, 154_dpy);

    d->titleText = new ui::controls::PlainText(this);
    d->nameEdit = new ui::controls::LineEdit(this);
    d->nameEdit->setFixedSize(268_dpx, 30_dpy);
    // Queued, so the button's state can lag behind the text for a moment; accept() therefore
    // checks the text itself.
    connect(d->nameEdit, &ui::controls::LineEdit::textChanged, d, &Impl::textChanged, Qt::QueuedConnection);
    d->saveButton = new FlatButton(QString(), nullptr, FlatButton::Accent);
    d->saveButton->setFixedHeight(30_dpy);
    d->saveButton->setMinimumWidth(89_dpx);
    d->saveButton->setEnabled(false);
    d->cancelButton = new FlatButton(QString(), nullptr, FlatButton::Second);
    d->cancelButton->setFixedHeight(30_dpy);
    d->cancelButton->setMinimumWidth(64_dpx);
    d->closeButton = new FlatButton(QStringLiteral("header_close"), 0, QString(), nullptr, FlatButton::Transparent);
    d->closeButton->setFixedSize(30_dpx, 30_dpy);
    d->closeButton->setCursor(Qt::PointingHandCursor);
    d->upperSeparator = new ui::controls::Separator;
    d->upperSeparator->setFixedHeight(1_dpy);
    d->lowerSeparator = new ui::controls::Separator;
    d->lowerSeparator->setFixedHeight(1_dpy);
    // Queued, so that the dialog closes only after the button's click handling has returned.
    connect(d->saveButton, &FlatButton::clicked, this, &SaveLowerThirdDialog::accept, Qt::QueuedConnection);
    connect(d->cancelButton, &FlatButton::clicked, this, &SaveLowerThirdDialog::reject, Qt::QueuedConnection);
    // The close button ends in reject() just like "Cancel", so a caller can't tell the two apart.
    connect(d->closeButton, &FlatButton::clicked, this, &SaveLowerThirdDialog::reject, Qt::QueuedConnection);

    auto* const header = new QHBoxLayout;
    header->setContentsMargins(16_dpx, 8_dpy, 8_dpx, 8_dpy);
    header->setSpacing(0);
    header->addWidget(d->titleText, 0, Qt::AlignVCenter);
    header->addWidget(d->closeButton, 0, Qt::AlignRight);
    auto* const body = new QHBoxLayout;
    body->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
    body->setSpacing(0);
    body->addWidget(d->nameEdit);
    auto* const buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8_dpy, 8_dpx, 8_dpy);
    buttons->setSpacing(8_dpx);
    buttons->addStretch();
    buttons->addWidget(d->cancelButton, 0, Qt::AlignRight);
    buttons->addWidget(d->saveButton, 0, Qt::AlignRight);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(d->upperSeparator);
    layout->addLayout(body);
    layout->addWidget(d->lowerSeparator);
    layout->addLayout(buttons);

    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d, &Impl::updateTheme);
    // The signal reports later changes only, so the first colours and fonts are applied by hand.
    d->updateTheme();

    d->titleText->setText(QCoreApplication::translate("LowerThirdTab", "Save Title"));
    d->nameEdit->setPlaceholderText(QCoreApplication::translate("LowerThirdTab", "Title Name"));
    d->saveButton->setText(QCoreApplication::translate("Mix", "Save"));
    d->cancelButton->setText(QCoreApplication::translate("Mix", "Cancel"));
}

SaveLowerThirdDialog::~SaveLowerThirdDialog()
{
    // Ends the theme manager's connection and drops queued calls to the helper while the field and
    // button they use still exist; those go later, in the base class destructor.
    delete d;
}

void SaveLowerThirdDialog::setTitle(QString const& title)
{
    d->titleText->setText(title);
}

void SaveLowerThirdDialog::setSavedName(QString const& name)
{
    d->nameEdit->setText(name);
}

QString SaveLowerThirdDialog::savedName() const
{
    return d->nameEdit->text();
}

void SaveLowerThirdDialog::accept()
{
    // Returning without calling the base class leaves the dialog open with its contents untouched.
    if (d->nameEdit->text().isEmpty())
        return;
    DialogWidget::accept();
}

void SaveLowerThirdDialog::showEvent(QShowEvent* event)
{
    // Happens at every showing, so a dialog that is shown again also starts with its text
    // selected.
    DialogWidget::showEvent(event);
    d->nameEdit->setFocus(Qt::OtherFocusReason);
    d->nameEdit->selectAll();
}

} // namespace ui::tools::lower_third

#include "moc_save_dialog.cpp"
#include "save_dialog.moc"
