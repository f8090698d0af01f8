#pragma once

#include <QString>

namespace ui::containers::drag_and_drop {

// The grip and star pictures are compiled into this library; a static library's resources are registered only
// when something names them, which the widgets that show them do.
void registerDragAndDropIcons();

QString dragStarterIconPath();
QString favoritesIconPath();

} // namespace ui::containers::drag_and_drop
