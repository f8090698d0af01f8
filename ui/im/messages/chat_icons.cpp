#include "ui/im/messages/chat_icons.h"

#include <QtGlobal>

static void initImChatIconsResource()
{
    Q_INIT_RESOURCE(chat_images);
}

namespace ui::im {

void registerChatIcons()
{
    static bool const registered = (initImChatIconsResource(), true);
    Q_UNUSED(registered)
}

} // namespace ui::im
