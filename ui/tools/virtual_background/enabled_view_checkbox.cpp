/*
 * Pairs a switch with a busy ring and leaves the switch's state to the owner. A click runs through
 * onCheckboxCliked, which undoes the flip and sends the wanted state out; the switch then moves
 * when the owner calls changeEnabled.
 */
#include "ui/tools/virtual_background/enabled_view_checkbox.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/spinner_animation.h"

#include <QHBoxLayout>

namespace ui::tools::virtual_background {

using namespace ui::common::types;

struct EnabledViewCheckbox::Impl
{
    ui::controls::SpinnerAnimation* spinner = new ui::controls::SpinnerAnimation;
    ui::controls::CheckBox* checkBox =
        new ui::controls::CheckBox(nullptr, false, ui::controls::CheckBox::SwitcherStyle);
};

EnabledViewCheckbox::EnabledViewCheckbox(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8_dpx);
    d->spinner->setFixedSize(16_dpx, 16_dpy);
    layout->addWidget(d->spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(d->checkBox, 0, Qt::AlignRight | Qt::AlignVCenter);
    d->checkBox->setChecked(false);
    connect(d->checkBox, &ui::controls::CheckBox::clicked, this, &EnabledViewCheckbox::onCheckboxCliked,
            Qt::QueuedConnection);
}

EnabledViewCheckbox::~EnabledViewCheckbox() = default;

void EnabledViewCheckbox::changeEnabled(bool enabled)
{
    d->checkBox->setChecked(enabled);
}

void EnabledViewCheckbox::changeLoadingVisible(bool visible)
{
    d->spinner->setVisible(visible);
}

bool EnabledViewCheckbox::isChecked() const
{
    return d->checkBox->isChecked();
}

bool EnabledViewCheckbox::isLoadingVisible() const
{
    // isHidden looks at the ring's own flag, so the answer holds even while a parent widget is off
    // screen, where isVisible would give false.
    return !d->spinner->isHidden();
}

void EnabledViewCheckbox::onCheckboxCliked()
{
    // The click flipped the box; it goes back until the owner says otherwise.
    bool const requested = d->checkBox->isChecked();
    // Undone before the signal goes out, or an owner answering at once through changeEnabled would
    // have its answer overwritten. From off, a click gives requested true, the box returns to off
    // and true is sent.
    d->checkBox->setChecked(!requested);
    emit requestChangeEnabled(requested);
}

} // namespace ui::tools::virtual_background

#include "moc_enabled_view_checkbox.cpp"
