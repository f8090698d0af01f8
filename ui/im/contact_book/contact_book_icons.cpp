#include "ui/im/contact_book/contact_book_icons.h"

#include <QtGlobal>

static void initContactBookIconsResource()
{
    Q_INIT_RESOURCE(contact_book_images);
}

namespace ui::im {

void registerContactBookIcons()
{
    static bool const registered = (initContactBookIconsResource(), true);
    Q_UNUSED(registered)
}

} // namespace ui::im
