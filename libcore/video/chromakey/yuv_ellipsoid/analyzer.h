#pragma once

#include "libcore/video/chromakey/yuv_ellipsoid/ellipsoid_desc.h"

#include <QObject>
#include <QSet>
#include <QVector>

class QImage;

namespace core::video::chromakey::yuv_ellipsoid {

// The smallest box around the points, then grown (never shrunk) until every point, visited in list order, lies
// inside. No point gives the invalid description, one point radii (1, 1, 1).
EllipsoidDesc fitEllipsoidToPoints(QVector<YUVPoint> const& points);
// The ellipsoid of the points' statistics: the rounded mean as centre and 3.9 standard deviations as radii (at
// least 1). No point gives the invalid description.
EllipsoidDesc fitEllipsoidToDistribution(QVector<YUVPoint> const& points);
// The key-coloured pixels of a frame (its dominant hue region, saturated and neither near black nor near white),
// fitted by their distribution.
EllipsoidDesc analyzeFrameColors(QImage const& frame);

// Fits a key ellipsoid to picked colours or to a frame on Qt's global thread pool, one fit at a time, with one
// waiting request that a newer one replaces, whatever its kind.
//
// Threads: requests and lastResult() may come from any thread. The analyzer's thread (the one that created it)
// starts every fit and receives its completion, and emits lastResultUpdated() there; a request from another thread
// is started by an event posted to that thread, so that the future watcher is only ever touched by its own thread.
// The fits run on the pool on their own copies of the input (a frame is copied when it is queued: the composing
// thread's picture may wrap a buffer that is reused for the next frame).
// Locks: one mutex guards the pending request, the running flag and the last result; it is never held while a fit
// runs or while the signal is emitted.
class Analyzer : public QObject
{
    Q_OBJECT

public:
    Analyzer();
    // A fit still running finishes on the pool and its result is dropped.
    ~Analyzer() override;

    // Colours are 32-bit RGB values, alpha ignored.
    void fitEllipsoidAnalyze(QSet<unsigned int> const& colors);
    void analyzeFrame(QImage const& frame);

    // The description of the last finished fit (the invalid one before any), and whether it came from a frame.
    EllipsoidDesc lastResult(bool* fromAutosetup) const;
    bool isColorInside(EllipsoidDesc const& desc, unsigned int rgb) const;

signals:
    // Once per finished fit, after lastResult() has changed to it.
    void lastResultUpdated();

private:
    class Impl;
    Impl* d;
};

} // namespace core::video::chromakey::yuv_ellipsoid
