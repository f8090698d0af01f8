#pragma once

#include "ui/tools/draw/i_draw_view.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::draw {

// Between the drawing panel and one drawing object of a scene (by the Objects facade's ID), with the drawing tools
// shared by all scenes, the pen styles, the stamps, the recent pictures and the blur areas of the scene that was the
// preview when the presenter was made. It keeps no drawing state of its own: the view learns every change from the
// engine's reports. When the drawing leaves its scene, drawing and blur editing end, the view is disabled and every
// action is ignored from then on; null facades show and drive nothing.
class DrawPresenter
{
public:
    // The view is not owned and outlives the presenter. Hands the view its initial state.
    DrawPresenter(IDrawView* view, core::facade::Facades* core, int objectId);
    // Ends drawing and blur editing.
    ~DrawPresenter();

    DrawPresenter(DrawPresenter const&) = delete;
    DrawPresenter& operator=(DrawPresenter const&) = delete;

    // Leaves the editing of the scene's objects.
    void stopEdit();
    void activateTool(ToolType tool);
    void finishPainting();
    void activateStampChoice();
    // An index outside the stamps listed now does nothing.
    void activateStampSettings(int index);
    // Adds a stamp file of the user's to the stamp library; a file that is no stamp is refused.
    void openStampSettings(QString const& path);
    void activatePenChoice();
    void activatePenSettings(int key);
    void savePenSettings();
    void removePenSettings(int key);
    void activateDrawOverlayChoice();
    void clearDrawOverlay();
    void saveDrawOverlay();
    void loadDrawOverlay(int key);
    void openDrawOverlay(QString const& path);
    void removeDrawOverlay(int key);
    void nextDrawingStep();
    void prevDrawingStep();
    // Held to 1..20 by the tools; the view then shows the value held.
    void toolWeightChange(int weight);
    void toolColorChange(QColor const& color);
    void clearBlur();
    void setVisibleBlur(bool visible);

    // Whether the drawing is still in its scene.
    bool hasDrawing() const;

    // A pen style's small picture: a circle as wide as the weight in pixels, centred, cut at the edges.
    static QImage penIcon(QColor const& color, double weight, QSize const& size);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::draw
