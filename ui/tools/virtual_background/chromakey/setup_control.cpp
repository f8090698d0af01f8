/*
 * Offers the two ways of finding the key colour as a joined pair of toggles, with a reset button
 * apart from them. A click goes out as a signal, setupPicked with that button's mode or
 * resetClicked, and the owner answers through setSetup, which writes both toggles. The mode is not
 * stored: setup() reads it back from the buttons.
 */
#include "ui/tools/virtual_background/chromakey/setup_control.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace ui::tools::virtual_background::chromakey {

using ui::controls::FlatButton;

class SetupControl::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(SetupControl* owner)
        : automatic(new FlatButton(owner, FlatButton::Toggle)), picker(new FlatButton(owner, FlatButton::Toggle)),
          reset(new FlatButton(owner, FlatButton::Controls))
    {
        automatic->setRoundingType(FlatButton::Left);
        picker->setRoundingType(FlatButton::Right);
    }

    void retranslateUI() override
    {
        label(automatic, QCoreApplication::translate("Mix", "Auto"));
        label(picker, QCoreApplication::translate("Chromakey", "Color Picker"));
        label(reset, QCoreApplication::translate("Mix", "Reset"));
    }

    static void label(FlatButton* button, QString const& text)
    {
        button->setText(text);
        button->setToolTip(text);
    }

    FlatButton* const automatic;
    FlatButton* const picker;
    FlatButton* const reset;
};

SetupControl::SetupControl(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    // A queued connection copies the mode into an event, so the type is registered before a click
    // can send one.
    qRegisterMetaType<SetupMode>("core::facade::KeySetupMode");
    setFixedHeight(30_dpy);
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretch gives both toggles the same share of the width, while reset, with 0, keeps to
    // its own size.
    layout->addWidget(d->automatic, 1);
    layout->addWidget(d->picker, 1);
    layout->addSpacing(8_dpx);
    layout->addWidget(d->reset, 0);

    connect(d->automatic, &FlatButton::clicked, this, [this] { emit setupPicked(SetupMode::Auto); });
    connect(d->picker, &FlatButton::clicked, this, [this] { emit setupPicked(SetupMode::ColorPicker); });
    connect(d->reset, &FlatButton::clicked, this, &SetupControl::resetClicked);
    d->retranslateUI();
}

SetupControl::~SetupControl() = default;

void SetupControl::setSetup(SetupMode mode)
{
    // Both toggles are written on each call, so the old choice goes as the new one comes:
    // ColorPicker gives 0 here and 1 below.
    d->automatic->activateState(mode == SetupMode::Auto ? 1 : 0);
    d->picker->activateState(mode == SetupMode::ColorPicker ? 1 : 0);
}

SetupMode SetupControl::setup() const
{
    // The picker alone decides, so a row with neither button active reads as Auto.
    return d->picker->activatedStateId() == 1 ? SetupMode::ColorPicker : SetupMode::Auto;
}

FlatButton* SetupControl::autoButton() const
{
    return d->automatic;
}

FlatButton* SetupControl::colorPickerButton() const
{
    return d->picker;
}

FlatButton* SetupControl::resetButton() const
{
    return d->reset;
}

} // namespace ui::tools::virtual_background::chromakey

#include "moc_setup_control.cpp"
