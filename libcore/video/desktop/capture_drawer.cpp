/*
 * Draws captured desktop frames through a painter and decides when the capture client runs.
 * Capturing needs two things at once: the source's request and, if an engine is followed, that
 * engine's rendering state. A change to either goes through one shared step that starts or pauses
 * the client. Drawing pulls the client's current frames, cuts each to the cropped desktop area and
 * scales the pieces together into the target.
 */
#include "libcore/video/desktop/capture_drawer.h"

#include "libcore/media/desktop/i_capture_client.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/misc/geometry.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_painter.h"

#include <QObject>
#include <QSize>
#include <QVector>

namespace core::video::desktop {

struct CaptureDrawer::Impl
{
    std::shared_ptr<media::desktop::ICaptureClient> client;
    bool framesDrawn = false;
    // The source's wish and the followed engine's rendering.
    bool wanted = false;
    // Starts true, so a drawer that follows no engine captures on the source's request alone.
    bool rendering = true;
    // Receives the engine's renderingChanged while the drawer lives.
    std::unique_ptr<QObject> follower;

    // Every call of the source reaches the client as before; the engine only holds the capture back.
    void apply()
    {
        if (!client)
            return;
        if (wanted && rendering)
            client->startCapturing();
        else
            client->pauseCapturing();
    }

    void setRendering(bool on)
    {
        if (on == rendering)
            return;
        rendering = on;
        // With no request from the source, only the flag is stored; a later startCapturing() reads
        // it in apply().
        if (wanted)
            apply();
    }
};

CaptureDrawer::CaptureDrawer() : d(std::make_unique<Impl>()) {}

CaptureDrawer::~CaptureDrawer() = default;

void CaptureDrawer::setClient(std::shared_ptr<media::desktop::ICaptureClient> client)
{
    d->client = std::move(client);
}

media::desktop::ICaptureClient* CaptureDrawer::client() const
{
    return d->client.get();
}

void CaptureDrawer::startCapturing()
{
    d->wanted = true;
    d->apply();
}

void CaptureDrawer::pauseCapturing()
{
    d->wanted = false;
    d->apply();
}

void CaptureDrawer::followEngine(ICore* engine)
{
    // Destroying the old receiver drops its connection, so at most one engine drives the flag.
    d->follower.reset();
    if (!engine) {
        d->setRendering(true);
        return;
    }
    d->follower = std::make_unique<QObject>();
    Impl* const impl = d.get();
    QObject::connect(engine, &ICore::renderingChanged, d->follower.get(),
                     [impl](bool rendering) { impl->setRendering(rendering); });
    // The signal reports only later changes, so the present state is read once here.
    d->setRendering(engine->isRendering());
}

void CaptureDrawer::drawCapturedFrames(IPainter* painter, QRectF const& target, QRectF const& crop, QSizeF* frameSize,
                                       QRect* drawnRect)
{
    if (!d->client || !painter)
        return;
    QVector<media::desktop::DesktopFrame> const frames = d->client->currentFrames();

    QRect area = d->client->area();
    // Without a valid area from the client, the bounding box of all frames stands in as the base
    // for the crop.
    if (!area.isValid()) {
        area = QRect();
        for (media::desktop::DesktopFrame const& frame : frames)
            area |= frame.rect;
    }
    QRect const shown = misc::relativePositionToGlobal(crop, area);
    if (frameSize)
        *frameSize = QSizeF(shown.width(), shown.height());

    // Keeps proportions and centres: 1920x1080 shown in a 960x960 target at 0,0 gives 960x540 with
    // origin 0,210.
    QSizeF const fitted = QSizeF(shown.width(), shown.height()).scaled(target.size(), Qt::KeepAspectRatio);
    QPointF const origin = target.center() - QPointF(fitted.width() / 2, fitted.height() / 2);

    QRect accumulated;
    for (media::desktop::DesktopFrame const& frame : frames) {
        QRect const part = frame.rect & shown;
        if (!part.isValid() || !frame.sample)
            continue;
        QSize const pixels = frame.sample->size();
        double const frameWidth = frame.rect.width();
        double const frameHeight = frame.rect.height();
        // Maps desktop units to sample pixels, which may differ in scale: a frame 1920 wide with a
        // 960-pixel sample, cut 480 from its left edge, starts at 480 / 1920 * 960 = 240. The
        // double divisors avoid integer division.
        QRectF const source((part.left() - frame.rect.left()) / frameWidth * pixels.width(),
                            (part.top() - frame.rect.top()) / frameHeight * pixels.height(),
                            part.width() / frameWidth * pixels.width(), part.height() / frameHeight * pixels.height());
        double const shownWidth = shown.width();
        double const shownHeight = shown.height();
        QRectF const destination((part.left() - shown.left()) / shownWidth * fitted.width() + origin.x(),
                                 (part.top() - shown.top()) / shownHeight * fitted.height() + origin.y(),
                                 part.width() / shownWidth * fitted.width(),
                                 part.height() / shownHeight * fitted.height());
        painter->drawSample(destination, frame.sample, source, drawnRect);
        d->framesDrawn = true;
        if (drawnRect)
            accumulated = accumulated.isValid() ? accumulated.united(*drawnRect) : *drawnRect;
    }
    // The flag outlasts the call: once a sample has been drawn, a pass without samples paints no
    // noise and reports an empty rectangle.
    if (d->framesDrawn) {
        if (drawnRect)
            *drawnRect = accumulated;
    } else {
        painter->drawNoise(target, drawnRect);
    }
}

} // namespace core::video::desktop
