#include "ui/im/contact_list/contact_list_icons.h"

#include <QtGlobal>

static void initContactListIconsResource()
{
    Q_INIT_RESOURCE(contact_list_images);
}

namespace ui::im {

void registerContactListIcons()
{
    static bool const registered = (initContactListIconsResource(), true);
    Q_UNUSED(registered)
}

} // namespace ui::im
