/*
 * Records text by standing in for a real paint target: QPainter asks the device for its engine,
 * and that engine stores text items while discarding shapes, pixmaps and state changes. The device
 * answers metric queries from its size and a fixed resolution, so font sizes come out the same on
 * any screen. Runs add up over the life of the device, so a test that wants a fresh record makes a
 * new one.
 */
#pragma once

// A paint device that keeps the texts drawn on it, each run with its baseline position, so that a test can read
// what a painter wrote (an elided name, say) without reading pixels.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTextItem>

#include <vector>

namespace contact_book_test {

struct DrawnText
{
    QPointF baseline;
    QString text;
    qreal width;
};

class DrawnTexts : public QPaintDevice
{
public:
    DrawnTexts(int width, int height) : m_width(width), m_height(height) {}

    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<DrawnText> const& texts() const { return m_engine.texts; }

    // Every run drawn, joined in drawing order.
    QString joined() const
    {
        QString all;
        for (DrawnText const& text : texts())
            all += text.text;
        return all;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_width;
        case PdmHeight:
            return m_height;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // At 72 dots per inch a point equals a pixel: a 12 point font is 12 pixels high.
            return 72;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmWidthMM:
            // Millimetres that agree with 72 dpi, in whole numbers: 720 pixels are 10 inches, so
            // 254 mm.
            return m_width * 254 / 720;
        case PdmHeightMM:
            return m_height * 254 / 720;
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        // QPainter becomes active only if this returns true.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(QPaintEngineState const&) override {}
        void drawPixmap(QRectF const&, QPixmap const&, QRectF const&) override {}
        void drawPolygon(QPointF const*, int, PolygonDrawMode) override {}
        void drawPath(QPainterPath const&) override {}
        // The engine claims all features, so QPainter leaves transformations to it, and
        // updateState() ignores them. Positions are thus the painter's logical ones: text drawn at
        // (0, 10) after a translation by 5 is kept as (0, 10).
        void drawTextItem(QPointF const& p, QTextItem const& item) override
        {
            texts.push_back({p, item.text(), item.width()});
        }
        Type type() const override { return QPaintEngine::User; }

        std::vector<DrawnText> texts;
    };

    int const m_width;
    int const m_height;
    // Mutable because paintEngine() is const yet has to hand out an engine that can be written to.
    mutable Engine m_engine;
};

} // namespace contact_book_test
