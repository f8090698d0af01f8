/*
 * Lays out two joined icon buttons in a centred row and marks the one whose type equals the stored
 * current type. The selection lives in one place, Impl's current: setViewType changes it and
 * showSelection then derives both buttons' states from it. Clicks run the other way, from a button
 * through viewTypeClicked to whoever listens, and leave current untouched, so the highlight moves
 * when setViewType is called.
 */
#include "ui/dialogs/video_overlay/view_type/view_switcher.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/helpers/widget_impl_base.h"

#include <QHBoxLayout>

#include <vector>

namespace ui::dialogs::video_overlay::view_type {

namespace {

// One segment: a square icon button that knows its view type.
class TypeButton : public ui::controls::FlatButton
{
public:
    TypeButton(ViewType type, QString const& iconKey)
        : FlatButton(iconKey, 0, QString(), nullptr, FlatButton::Custom), type(type)
    {
        setFixedSize(32_dpx, 28_dpy);
        setEnabledBorder(false);
        setRoundedRadius(0, FlatButton::All);
        setContentsMargins(0, 0, 0, 0);
    }

    ViewType const type;
};

} // namespace

class ViewSwitcher::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(ViewSwitcher* owner) : owner(owner)
    {
        buttons.push_back(
            new TypeButton(ViewType::Rectangular, QStringLiteral("dialogs/video_overlay/ic_rectangular")));
        buttons.push_back(new TypeButton(ViewType::Oval, QStringLiteral("dialogs/video_overlay/ic_oval")));
        // The outer corners alone are rounded, so the two segments read as one pill. This relies
        // on the order of the pushes above, which is also the order in the row.
        buttons.front()->setRoundedRadius(static_cast<double>(8_dpx), ui::controls::FlatButton::Left);
        buttons.back()->setRoundedRadius(static_cast<double>(8_dpx), ui::controls::FlatButton::Right);

        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch();
        for (TypeButton* const button : buttons) {
            layout->addWidget(button);
            connect(button, &ui::controls::BaseButton::clicked, this,
                    [this, button] { emit this->owner->viewTypeClicked(button->type); });
        }
        layout->addStretch();
        updateTheme();
        // Needed here because setViewType returns early for the type already stored: a first
        // setViewType(Oval) would change nothing and leave no segment marked.
        showSelection();
    }

    void updateTheme() override
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme();
        if (!theme)
            return;
        ui::common::ColorTable table = theme->controls();
        // State 1 is the one showSelection gives the chosen segment, so the accent must go in
        // under the same index.
        table.setStateColors(1, theme->accent().normal(0));
        for (TypeButton* const button : buttons)
            button->setBackgroundColors(table);
    }

    void showSelection()
    {
        for (TypeButton* const button : buttons)
            button->activateState(button->type == current ? 1 : 0);
    }

    ViewSwitcher* const owner;
    ViewType current = ViewType::Oval;
    std::vector<TypeButton*> buttons;
};

ViewSwitcher::ViewSwitcher(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

ViewSwitcher::~ViewSwitcher() = default;

void ViewSwitcher::setViewType(ViewType type)
{
    if (type == d->current)
        return;
    d->current = type;
    d->showSelection();
}

ViewType ViewSwitcher::viewType() const
{
    return d->current;
}

QWidget* ViewSwitcher::button(ViewType type) const
{
    for (TypeButton* const button : d->buttons)
        if (button->type == type)
            return button;
    return nullptr;
}

} // namespace ui::dialogs::video_overlay::view_type

#include "moc_view_switcher.cpp"
