#pragma once

#include <QPixmap>

class QMimeData;

namespace ui::containers::drag_and_drop {

// Lets a container take drops from elsewhere: it says which data is welcome, what marks the place where it will
// land, and takes the data. The container given a model owns it.
class DropInsideModel
{
public:
    virtual ~DropInsideModel();

    virtual bool acceptsMimeData(QMimeData const* data) = 0;
    // The picture of the landing place for this data, given the width inside the container; none by default.
    virtual QPixmap insertingPlaceDummy(QMimeData const* data, int width) const;
    // The height kept free between the items for the landing place; -1 by default.
    virtual int insertingPlaceDummyHeight() const;
    // position: the item under the drop point, or -1 when there is none.
    virtual void dropMimeData(QMimeData const* data, int position) = 0;
};

} // namespace ui::containers::drag_and_drop
