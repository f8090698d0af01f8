#include "ui/im/chat/chat_images.h"

#include <QtGlobal>

static void initChatPaneImagesResource()
{
    Q_INIT_RESOURCE(chat_pane_images);
}

namespace ui::im {

void registerChatImages()
{
    static bool const registered = (initChatPaneImagesResource(), true);
    Q_UNUSED(registered)
}

} // namespace ui::im
