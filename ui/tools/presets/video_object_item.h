#pragma once

#include "ui/containers/drag_and_drop/dragable_abstract.h"

namespace core::facade {
class Facades;
}

namespace ui::tools::presets {

// One row of a preset's object list: the kind's icon and the object's name, and while the pointer is over it the
// properties, eye and delete buttons. Selection, properties and removal are the preset's business; the row only
// raises signals and shows what it is told. The eye acts on the object through the objects facade of the facades the
// row is made with, which names the object by its ID and tells the row of its renames and of its visibility. Without
// facades (null) the row stays empty and the eye does nothing. Built without a parent: the object container that
// takes it in becomes its parent.
class VideoObjectItem : public ui::containers::drag_and_drop::DragableAbstract
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the row.
    explicit VideoObjectItem(core::facade::Facades* core);
    ~VideoObjectItem() override;

    // Only chooses the accent colour: the global scene paints in the notification colour.
    void setScene(int sceneId);
    // The objects facade's ID of the object; giving the same ID again reads the object afresh. An ID that names no
    // living object shows the row empty.
    void setObject(int objectId);
    // 0 before the first setObject.
    int objectId() const;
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
