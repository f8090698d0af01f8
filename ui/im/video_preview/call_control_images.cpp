/*
 * Builds the bar's icon paths and registers the compiled-in images before handing out the first.
 */
#include "ui/im/video_preview/call_control_images.h"

// Kept outside the namespace because Q_INIT_RESOURCE does not work inside one.
static void initCallControlImagesResource()
{
    Q_INIT_RESOURCE(call_control_images);
}

namespace ui::im::video_call {

void registerCallControlImages()
{
    static bool const registered = (initCallControlImagesResource(), true);
    Q_UNUSED(registered)
}

QString callControlImage(char const* name)
{
    registerCallControlImages();
    return QStringLiteral(":images/im/video_preview/") + QLatin1String(name);
}

} // namespace ui::im::video_call
