#pragma once

#include "core/facade/calls.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace ui::controls7 {

// One thing a call renderer draws: a frame into a rectangle, or the noise picture where no frame is there yet. The
// calls facade's item, so that the owners hand the engine's items through unchanged.
using SampleRendererItem = core::facade::CallPictureItem;

// A widget that shows call pictures. It owns no video: on every paint it asks its preparer for the items to draw at
// its current size, and draws them in list order over its clear colour. Each renderer is its widget first and this
// interface second; all of them live on the interface thread.
class ISampleRenderer
{
public:
    // Takes the widget's current size (logical pixels) and returns what to draw, later items over earlier ones.
    using Preparer = std::function<QList<SampleRendererItem>(QSize const&)>;

    virtual ~ISampleRenderer();

    // The renderer's own widget, which the owner places and resizes.
    virtual QWidget* widget() = 0;
    // Lays the panel over the whole of the pictures (a layout of no margins holding only the panel).
    virtual void setControlPanel(QWidget* panel);
    // The background of every paint; black until set.
    virtual void setClearColor(QColor const& color);
    // Asks for a repaint.
    virtual void updateView();

    QColor const& clearColor() const { return m_clearColor; }

    // Called once per paint with the widget's size; nothing is drawn while it is empty.
    Preparer preparer;
    // Written into the renderer's log records, so that they say which window's renderer failed. Set once by the
    // owner after construction.
    QString name;

protected:
    QColor m_clearColor = Qt::black;
};

} // namespace ui::controls7
