/*
 * Supplies the fallbacks for models that mark no landing place: a null picture and a height of -1.
 */
#include "ui/containers/drag_and_drop/drop_inside_model.h"

namespace ui::containers::drag_and_drop {

DropInsideModel::~DropInsideModel() = default;

QPixmap DropInsideModel::insertingPlaceDummy(QMimeData const*, int) const
{
    return QPixmap();
}

int DropInsideModel::insertingPlaceDummyHeight() const
{
    return -1;
}

} // namespace ui::containers::drag_and_drop
