#include "ui/im/contacts/contact_images.h"

#include <QtGlobal>

static void initContactImagesResource()
{
    Q_INIT_RESOURCE(contact_images);
}

namespace ui::im {

void registerContactImages()
{
    static bool const registered = (initContactImagesResource(), true);
    Q_UNUSED(registered)
}

} // namespace ui::im
