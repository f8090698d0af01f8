#include "ui/controls/base_popup.h"

namespace ui::controls {

BasePopup::BasePopup(bool toolWindow)
    : QWidget(nullptr, toolWindow
                           ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint
                           : Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

} // namespace ui::controls
