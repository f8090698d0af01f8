#include "ui/controls/slider_icons/slider_icons.h"

#include <QtGlobal>

static void initSliderIconsResource()
{
    Q_INIT_RESOURCE(slider_icons);
}

namespace ui::controls {

void registerSliderIcons()
{
    static bool const registered = (initSliderIconsResource(), true);
    Q_UNUSED(registered)
}

} // namespace ui::controls
