/*
 * Registers the compiled-in pictures once and names their resource paths.
 */
#include "ui/containers/drag_and_drop/icons.h"

#include <QtGlobal>

// Stands outside the namespace because Q_INIT_RESOURCE declares a global function and does not
// work inside one.
static void initDragAndDropIcons()
{
    Q_INIT_RESOURCE(drag_and_drop_icons);
}

namespace ui::containers::drag_and_drop {

void registerDragAndDropIcons()
{
    // A static local is initialised on the first call only, so later calls cost nothing.
    static bool const registered = [] {
        initDragAndDropIcons();
        return true;
    }();
    Q_UNUSED(registered);
}

QString dragStarterIconPath()
{
    return QStringLiteral(":images/different/drag_starter_icon");
}

QString favoritesIconPath()
{
    return QStringLiteral(":/images/different/favorites");
}

} // namespace ui::containers::drag_and_drop
