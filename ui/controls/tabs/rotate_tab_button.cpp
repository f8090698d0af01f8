/*
 * Each selection change starts an animation towards one of two angles, and each step of it sets
 * the icon's rotation and repaints the button.
 */
#include "ui/controls/tabs/rotate_tab_button.h"

#include "ui/common/svg_icon/svg_icon.h"
#include "ui/helpers/animation/number.h"

namespace ui::controls::tabs {

namespace {

int const turnMs = 120;

} // namespace

class RotateTabButton::Impl : public QObject
{
public:
    explicit Impl(RotateTabButton* button) : button(button)
    {
        connect(&rotation, &helpers::animation::Number::valueChanged, this, &Impl::degressChanged);
    }

    void degressChanged()
    {
        // A button without an icon skips the turn and is only repainted.
        if (common::SvgIcon* const icon = button->getIcon())
            icon->setRotation(rotation.currentValue());
        button->update();
    }

    RotateTabButton* button;
    helpers::animation::Number rotation{0.0};
    // In degrees, indexed by the selected flag: 0 upright, 1 turned.
    double const angles[2] = {0.0, -45.0};
};

RotateTabButton::RotateTabButton(QString const& iconPath, Qt::Edge const& tooltipEdge, QWidget* parent)
    : TabButton(iconPath, tooltipEdge, parent), d(std::make_unique<Impl>(this))
{}

RotateTabButton::~RotateTabButton() = default;

// A turn reversed half-way goes back from where it stands, over a full 120 ms.
void RotateTabButton::selectStatusChanged(bool selected)
{
    d->rotation.transToValue(d->angles[selected ? 1 : 0], turnMs);
}

} // namespace ui::controls::tabs
