/*
 * Runs the page that renames a virtual camera, split into a presenter that judges and stores the
 * name and a form that holds the widgets. The form calls the presenter when it is opened and when
 * changes are applied; the presenter answers through IItemForm, which the form's Impl implements.
 * completed() goes out on cancelling, on an unchanged name and on one handed to the store, so a
 * refused name keeps the page open.
 */
#include "ui/settings/virtual_webcams/item_form.h"

#include "core/facade/outputs.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRegExpValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::settings::virtual_webcams {

namespace {

// Translated on each call, so the text follows the language in force when the form is opened.
QString defaultCameraName()
{
    return QCoreApplication::translate("VirtualWebcamsDialog", "Camera Name");
}

} // namespace

ItemFormPresenter::ItemFormPresenter(IItemForm* form, core::facade::Outputs& outputs, QObject* parent)
    : QObject(parent), m_form(form), m_outputs(outputs)
{}

ItemFormPresenter::~ItemFormPresenter() = default;

void ItemFormPresenter::setDeviceName(QString const& name)
{
    // Kept as given, even when empty, although the field then shows the default text. Applying
    // such a form untouched compares "Camera Name" with "", so it goes on to the validity check
    // instead of counting as unchanged.
    m_deviceName = name;
    m_form->setName(name);
    m_form->setNameEditEnabled(true);
}

QString ItemFormPresenter::deviceName() const
{
    return m_deviceName;
}

bool ItemFormPresenter::applyNewName(QString const& name)
{
    // Compared before the validity check, so an unchanged name closes the form without a warning
    // or a store, whatever the check would say of it.
    if (name == m_deviceName)
        return true;
    if (!core::facade::Outputs::isValidCameraName(name)) {
        m_form->showError(QCoreApplication::translate("VirtualWebcamsDialog", "Name field can not be blank."));
        return false;
    }
    // The form closes whatever the store answers: the list, reloaded afterwards, shows the name then in force.
    m_outputs.setCameraName(name);
    // m_deviceName still holds the old name here; the next setDeviceName replaces it.
    return true;
}

class ItemForm::Impl : public WidgetImplBase, public IItemForm
{
public:
    // The presenter receives this form while it is still under construction. That works because
    // its constructor only stores the pointer; calling back into the form from there would reach
    // it before the layout and texts are set.
    Impl(ItemForm* owner, core::facade::Outputs& outputs)
        : label(new controls::PlainText(owner)), field(new controls::LineEdit(owner)), presenter(this, outputs)
    {
        label->setObjectName(QStringLiteral("cameraNameLabel"));
        field->setObjectName(QStringLiteral("cameraName"));
        field->setFixedHeight(32_dpy);
        field->setMaxLength(30);
        // A letter or digit first, then letters, blanks and digits.
        field->setValidator(
            new QRegExpValidator(QRegExp(QStringLiteral("[A-Za-z\\d][A-Za-z\\s\\d]*"), Qt::CaseSensitive), field));
        // An edit takes the error mark away, so the mark set by showError lasts until the text
        // changes.
        QObject::connect(field, &controls::LineEdit::textChanged, this, [this] { field->setError(false); });

        focusTimer.setSingleShot(true);
        // Focus returns to the field half a second after showError starts the timer. A further
        // error within that time restarts the timer, so one focus change follows, not two.
        focusTimer.setInterval(500);
        QObject::connect(&focusTimer, &QTimer::timeout, this, [this] { field->setFocus(); });

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
        layout->addWidget(label, 0, Qt::AlignLeft);
        layout->addSpacing(4_dpy);
        layout->addWidget(field);
        layout->addSpacing(16_dpy);
        layout->addStretch();
        retranslateUI();
        updateTheme();
    }

    void setNameEditEnabled(bool enabled) override { field->setEnabled(enabled); }

    void setName(QString const& name) override { field->setText(name.isEmpty() ? defaultCameraName() : name); }

    void showError(QString const& message) override
    {
        dialogs::showWarningDialog(message);
        field->setError(true);
        focusTimer.start();
    }

    void retranslateUI() override
    {
        // Only the label is translated again: the field may hold a stored name or text the user
        // has typed, which must survive a language change.
        label->setText(QCoreApplication::translate("VirtualWebcamsDialog", "Camera Name"));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        // Without a theme the label keeps the font and colour it has.
        if (!theme)
            return;
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(57);
        label->setFont(font);
        label->setTextColor(theme->text().pressed(0));
    }

    // The label and the field are children of the owner widget, which deletes them; Impl only
    // points to them.
    controls::PlainText* const label;
    controls::LineEdit* const field;
    QTimer focusTimer;
    ItemFormPresenter presenter;
};

ItemForm::ItemForm(core::facade::Outputs& outputs, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, outputs))
{}

ItemForm::~ItemForm() = default;

void ItemForm::setDeviceName(QString const& name)
{
    d->presenter.setDeviceName(name);
}

QString ItemForm::deviceName() const
{
    return d->presenter.deviceName();
}

void ItemForm::applyChanges()
{
    // Trimming comes first, so " Cam 1 " counts as unchanged for a form opened with "Cam 1". On
    // false the presenter has already shown the warning, and nothing more is to be done here.
    if (d->presenter.applyNewName(d->field->text().trimmed()))
        emit completed();
}

void ItemForm::cancel()
{
    emit completed();
}

void ItemForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

} // namespace ui::settings::virtual_webcams

#include "moc_item_form.cpp"
