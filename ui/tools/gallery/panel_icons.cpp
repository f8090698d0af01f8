/*
 * Registers the panel_images resource once, through a static that is initialised on the first
 * call.
 */
#include "ui/tools/gallery/panel_icons.h"

#include <QtGlobal>

// Kept at global scope because Q_INIT_RESOURCE does not work inside a namespace.
static void initGalleryPanelIconsResource()
{
    Q_INIT_RESOURCE(panel_images);
}

namespace ui::tools::gallery {

void registerPanelIcons()
{
    static bool const registered = (initGalleryPanelIconsResource(), true);
    Q_UNUSED(registered)
}

} // namespace ui::tools::gallery
