#pragma once

#include "ui/controls/menu/action.h"
#include "ui/tools/draw/tools_item.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace ui::common {
class ColorTable;
}

namespace ui::tools::draw {

// The content of the drawing panel's drop-down menus: a menu entry whose widget is a grid of square tools items
// that scrolls beyond three rows, optionally followed by an add button. A click on an item triggers the action with
// the item's identifier as its data (-1 before any click); the add button and the items' remove buttons are
// reported by needAddItem and needRemoveItem, and the box removes nothing by itself.
//
// The action never has a QObject parent: its owner deletes it. UI thread only.
class ActionBox : public ui::controls::menu::Action
{
    Q_OBJECT

public:
    // Item size and spacing in pixels. An empty add text gives a box without add button; the parent is not used.
    ActionBox(int columns, QSize const& minimumSize, QSize const& itemSize, int spacing, QString const& addText,
              bool removable, QWidget* parent = nullptr);
    ~ActionBox() override;

    // A theme icon name or a file, read as the type says.
    void addItem(int id, QString const& icon, IconType type);
    // SVG data.
    void addItem(int id, QByteArray const& svg);
    void addItem(int id, QImage const& image);
    // Every item of that identifier goes; the rest close up in their order.
    void removeItem(int id);

    // For the items added afterwards; the items in the box keep their colours.
    void setBackgroundColorItem(ui::common::ColorTable const& colors);
    void setBorderColorItem(ui::common::ColorTable const& colors);

signals:
    void needAddItem();
    void needRemoveItem(int id);

private:
    class Impl;
    Impl* d; // the action's default widget, deleted before the action
};

} // namespace ui::tools::draw
