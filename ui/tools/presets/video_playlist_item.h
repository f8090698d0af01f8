#pragma once

#include "ui/tools/presets/video_playlist.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::presets {

// One row of a layer's playlist view: the item's source icon and name and, as its state asks, the page buttons of
// a PDF item, the elapsed time, a properties button, the remove button, the item menu button and a thin seek bar.
// It reports presses, double clicks, the remove button and the start of a drag to the view; seeking, paging and
// its own dialogs and menu it does itself. The item is named by the playlist's item ID in the layer of the layers
// facade's ID.
class VideoPlaylistItem : public QWidget
{
    Q_OBJECT

public:
    VideoPlaylistItem(int itemId, core::facade::Facades* core, int layerId, VideoPlaylistConfig const& config,
                      QWidget* parent = nullptr);
    ~VideoPlaylistItem() override;

    // Whether this is the player's active item; an unchanged value does nothing.
    void setSelected(bool selected);
    bool isSelected() const;
    int itemId() const;

signals:
    void pressed(Qt::KeyboardModifiers modifiers);
    void doubleClicked();
    void removeButtonClicked();
    void dragByMouse();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::presets
