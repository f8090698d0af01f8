#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QRectF>

#include <vector>

namespace painting_test {

// One drawPixmap call as the painter passed it on: where, which part, and which pixmap (by its cache key, which
// copies of one pixmap share and a newly rendered pixmap does not).
struct PixmapDraw
{
    QRectF target;
    QRectF source;
    qint64 pixmapKey = 0;
    QSize pixmapSize;
};

// A paint engine that draws nothing and keeps the pixmap draws it is given, so that tests see exactly which
// pieces of which pixmap a painter was asked for.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(QPaintEngineState const&) override {}
    void drawPixmap(QRectF const& target, QPixmap const& pixmap, QRectF const& source) override
    {
        draws.push_back(PixmapDraw{target, source, pixmap.cacheKey(), pixmap.size()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<PixmapDraw> draws;
};

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    std::vector<PixmapDraw>& draws() { return engine.draws; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 500;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable RecordingEngine engine;
};

} // namespace painting_test
