/*
 * Registers the compiled-in pictures once, however often it is called.
 */
#include "ui/im/chat/chat_images.h"

#include <QtGlobal>

// Q_INIT_RESOURCE cannot be used inside a namespace.
static void initChatImagesResource()
{
    Q_INIT_RESOURCE(chat_images);
}

namespace ui::im {

void registerChatImages()
{
    static bool const registered = (initChatImagesResource(), true);
    Q_UNUSED(registered)
}

} // namespace ui::im
