/*
 * Creates a parentless frameless window as either a tool window or a popup, and settles its
 * translucency once, in the constructor, so that isTranslucent only reports the stored answer.
 */
#include "ui/controls/base_popup.h"

#include "ui/helpers/translucency.h"

namespace ui::controls {

BasePopup::BasePopup(bool toolWindow)
    : QWidget(nullptr, toolWindow
                           ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint
                           : Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    translucent = ui::helpers::makeTranslucent(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

bool BasePopup::isTranslucent() const
{
    return translucent;
}

} // namespace ui::controls
