#pragma once

#include "ui/containers/drag_and_drop/dragable_abstract.h"

#include <QSharedPointer>

namespace core::video {
class IObjectItem;
namespace box {
class IBox;
}
} // namespace core::video

namespace ui::tools::presets {

// One row of a preset's object list: the kind's icon and the object's name, and while the pointer is over it the
// properties, eye and delete buttons. Selection, properties and removal are the preset's business; the row only
// raises signals and shows what it is told. The eye acts on the object itself. Built without a parent: the object
// container that takes it in becomes its parent.
class VideoObjectItem : public ui::containers::drag_and_drop::DragableAbstract
{
    Q_OBJECT

public:
    VideoObjectItem();
    ~VideoObjectItem() override;

    // Only chooses the accent colour: the global box paints in the notification colour.
    void setBox(core::video::box::IBox* box);
    // The object must not be null. Giving the same object again subscribes afresh.
    void setObject(QSharedPointer<core::video::IObjectItem> const& object);
    QSharedPointer<core::video::IObjectItem> objectItem() const;
    void setSelected(bool selected);
    bool isSelected() const;

    void enableDragWish() override;
    void disableDragWish() override;

signals:
    void clicked();
    void rightClicked();
    void deletionRequired();
    void propertiesRequired();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::presets
