#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::tools::draw {

// The drawing tool panel of one drawing object of a scene (by the Objects facade's ID): the drawing tools (pen,
// stamp, shapes, eraser, fill, moving the drawing, moving the video layers, blur areas), the stroke colour with its
// opacity and the stroke weight, the steps back and forth, clearing, pen styles, custom stamps, and saving and
// opening drawings as pictures. It keeps nothing itself: every control shows what its presenter reports. Showing the
// panel picks the pen; hiding it ends drawing. A drawing that leaves its scene leaves the panel disabled, with any
// menu of it closed; null facades leave it disabled from the start. UI thread only.
class DrawWidget : public QWidget
{
    Q_OBJECT

public:
    // The caller places the panel.
    DrawWidget(core::facade::Facades* core, int objectId, QWidget* parent = nullptr);
    ~DrawWidget() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d = nullptr;
};

} // namespace ui::tools::draw
