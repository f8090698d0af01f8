#pragma once

#include "ui/services.h"

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::video {

// The scene being edited, large: its preview picture with the global box over it, add-source marks on empty
// layers and what its sources draw for the user, and over the picture the mouse, drop and layer-control layers.
// Starts on the scene of that ID (none for -1), then shows the edited scene when one distinct from the live scene is
// open, else the live scene; repaints every 20 ms while shown.
class EditBoxRenderer : public QWidget
{
public:
    // The services go to the source menu and the drop area.
    EditBoxRenderer(core::facade::Facades* core, int sceneId, Services const& services,
                    QWidget* parent = nullptr);
    ~EditBoxRenderer() override;

    void setBackgroundColor(QColor const& color);
    // The collection's ID of the scene shown now; -1 when none is or it went away.
    int scene() const;
    // Where the picture lies in the widget: the box's preview size fitted inside the 16-point margin.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video
