/*
 * Registers the compiled-in icons once, through a function-local static, and builds their resource
 * paths.
 */
#include "ui/im/incoming_call/call_images.h"

// Stays outside the namespace, because Q_INIT_RESOURCE does not work inside one.
static void initIncomingCallImagesResource()
{
    Q_INIT_RESOURCE(call_images);
}

namespace ui::im {

void registerCallImages()
{
    static bool const registered = (initIncomingCallImagesResource(), true);
    Q_UNUSED(registered)
}

QString callImage(char const* name)
{
    registerCallImages();
    return QStringLiteral(":images/video_calls/incoming_call/") + QLatin1String(name);
}

} // namespace ui::im
