#pragma once

#include "libcore/video/pdf/i_document.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
}

namespace core::video::pdf {

// The control surface of one open document: it keeps the view rectangle (the part of the page column the layer
// shows, in document pixels), sizes it from the output frame and the layer's geometry, keeps it inside the
// document, relates zoom to a scale range that follows the view's height, keeps the viewed spot in place when
// zooming and rotating, and hands every new view to the document, which renders it. UI thread.
class Client : public QObject
{
    Q_OBJECT

public:
    Client(ICore* core, std::shared_ptr<IDocument> document);
    ~Client() override;

    int state() const;
    int error() const;
    std::shared_ptr<media::IVideoSample> sample() const;
    void startRender();
    void stopRender();
    Rotation rotation() const;
    double scaleFactor() const;
    int documentHeight() const;
    int pageCount() const;
    int currentPageIndex() const;

    QRect viewRect() const;
    double minScaleFactor() const;
    double maxScaleFactor() const;

    void setRotation(Rotation rotation);
    // anchor: the spot that stays in place, in fractions of the view.
    void setScaleFactor(double scale, QPointF const& anchor);
    // Moves the content by the displacement: dragging it down shows what lies above.
    void scrollTo(QPoint const& displacement);
    void scrollToX(int dx);
    void scrollToY(int dy);
    void moveToPage(int index);
    void nextPage();
    void prevPage();
    // The layer's rectangle in fractions of the output frame.
    void setLayerGeometry(QRectF const& geometry);

signals:
    void rotationChanged();
    void scaleFactorChanged();
    void viewRectChanged();
    void currentPageChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::pdf
