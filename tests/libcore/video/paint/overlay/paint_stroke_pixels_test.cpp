// The pixels a pen or eraser stroke leaves in a box's drawing, drawn through the drawing's mouse handling, against
// QPainter stroking the same polyline once onto the same picture: while the stroke grows, after its release
// (smoothed when long), after a Shift line, and through undo and redo.

#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/paint/stroke_smoothing.h"

#include "tests/support/test_main.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace paint_stroke_pixels_test {

using core::video::paint::Paint;
using core::video::paint::PaintToolSettings;
using core::video::paint::PaintToolType;

QSize const size(960, 540);

// Something to draw over: opaque, translucent and empty areas.
QImage background()
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(100, 60, 300, 200), QColor(20, 60, 200));
    painter.fillRect(QRect(350, 200, 400, 250), QColor(30, 200, 60, 120));
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor(200, 200, 0, 0));
    gradient.setColorAt(1, QColor(200, 20, 200, 255));
    painter.fillRect(QRect(0, 400, size.width(), 100), gradient);
    return image;
}

// A loop that crosses itself several times, the pointer positions `spacing` pixels apart or less, with pairs of
// positions that land on the same pixel.
std::vector<QPointF> loop(int count)
{
    std::vector<QPointF> points;
    double const pi = std::acos(-1.0);
    for (int i = 0; i < count; ++i) {
        double const t = 2.0 * pi * i / count;
        QPointF const point(0.5 + 0.4 * std::sin(3.0 * t + 0.4), 0.5 + 0.38 * std::sin(2.0 * t));
        points.push_back(point);
        if (i % 7 == 3)
            points.push_back(point + QPointF(0.1 / size.width(), 0.1 / size.height()));
    }
    return points;
}

QPoint pixel(QPointF const& point)
{
    return QPoint(int(point.x() * size.width()), int(point.y() * size.height()));
}

QPainterPath pixelPath(std::vector<QPointF> const& points)
{
    QPainterPath path;
    QPoint previous = pixel(points.front());
    path.moveTo(previous);
    for (QPointF const& point : points) {
        if (pixel(point) == previous)
            continue;
        previous = pixel(point);
        path.lineTo(previous);
    }
    return path;
}

double penWidth(double weight)
{
    return weight * size.width() / 230.0;
}

QPen pen(QColor const& color, double weight)
{
    return QPen(QBrush(color, Qt::SolidPattern), penWidth(weight), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The reference: QPainter stroking the polyline once, antialiased, as a pen or as an eraser.
void strokeOnce(QImage& image, QPainterPath const& path, QColor const& color, double weight, bool erase)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (erase)
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(pen(erase ? QColor(Qt::black) : color, weight));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// The curve a released stroke of more than 20 points is redrawn along.
std::vector<QPointF> smoothed(std::vector<QPointF> const& points)
{
    QVector<QPointF> const spline = core::video::paint::splinePoints(QVector<QPointF>(points.begin(), points.end()));
    std::vector<QPointF> const input(spline.cbegin(), spline.cend());
    std::vector<QPointF> curve;
    core::video::paint::ramerDouglasPeucker(input, 0.00001, curve);
    return curve;
}

// How two pictures differ: the number of pixels and the largest difference of a channel.
std::string difference(QImage const& a, QImage const& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return "size or format differ";
    int pixels = 0;
    int largest = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        auto const* la = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        auto const* lb = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (la[x] == lb[x])
                continue;
            if (pixels++ == 0)
                first = QPoint(x, y);
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((la[x] >> shift) & 0xff) - int((lb[x] >> shift) & 0xff)));
        }
    }
    if (pixels == 0)
        return {};
    return std::to_string(pixels) + " pixels differ, first at " + std::to_string(first.x()) + "," +
           std::to_string(first.y()) + ", by up to " + std::to_string(largest);
}

struct StrokeDrawing
{
    explicit StrokeDrawing(PaintToolType tool, QColor const& color, double weight)
    {
        tools.setColor(color);
        tools.setWeight(float(weight));
        tools.setTool(tool);
        tools.enable();
        paint.setVisible(true);
        paint.setOverlayBuffer(background());
    }

    PaintToolSettings tools{nullptr};
    Paint paint{&tools};
};

struct StrokeCase
{
    char const* name;
    PaintToolType tool;
    QColor color;
    double weight;
    int points;
    // The stroke ends on the pixel it started on, which makes its polyline a closed path to QPainter.
    bool returns = false;
};

} // namespace paint_stroke_pixels_test

using namespace paint_stroke_pixels_test;

// While the stroke grows, the drawing holds what one stroke of all its points gives; once released, what the
// smoothed curve gives (a pen stroke of more than 20 points); undo brings back the picture under it, redo the
// stroke again.
TEST(PaintStrokePixels, AStrokeIsDrawnAsOneStrokeOfItsPolyline)
{
    std::vector<StrokeCase> const cases = {
        {"opaque, thin", PaintToolType::PenTool, QColor(230, 40, 40), 1, 600},
        {"opaque, the default weight", PaintToolType::PenTool, QColor(230, 40, 40), 2, 600},
        {"translucent", PaintToolType::PenTool, QColor(40, 90, 230, 110), 3, 600},
        {"translucent, wide", PaintToolType::PenTool, QColor(250, 200, 20, 60), 20, 400},
        {"nearly transparent", PaintToolType::PenTool, QColor(255, 255, 255, 9), 7, 400},
        {"short, never smoothed", PaintToolType::PenTool, QColor(10, 200, 200, 150), 5, 18},
        {"ending where it started", PaintToolType::PenTool, QColor(120, 250, 40, 140), 9, 300, true},
        {"eraser", PaintToolType::EraserTool, QColor(Qt::black), 4, 500},
        {"eraser ending where it started", PaintToolType::EraserTool, QColor(Qt::black), 6, 300, true},
    };
    for (StrokeCase const& c : cases) {
        SCOPED_TRACE(c.name);
        bool const erase = c.tool == PaintToolType::EraserTool;
        StrokeDrawing drawing(c.tool, c.color, c.weight);
        std::vector<QPointF> points = loop(c.points);
        if (c.returns)
            points.push_back(points.front());

        drawing.paint.mouseLeftButtonPressEvent(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            drawing.paint.mouseMoveEvent(points[i], Qt::NoModifier);
            // A few looks while the stroke grows, the first after its second pixel.
            if (i == 1 || i == points.size() / 3 || i + 1 == points.size()) {
                std::vector<QPointF> const drawn(points.begin(), points.begin() + long(i) + 1);
                QImage expected = background();
                strokeOnce(expected, pixelPath(drawn), c.color, c.weight, erase);
                EXPECT_EQ(difference(drawing.paint.copyBuffer(), expected), "") << "after point " << i;
            }
        }
        drawing.paint.mouseLeftButtonReleaseEvent(points.back());

        QImage released = background();
        bool const smooth = !erase && points.size() > 20;
        strokeOnce(released, pixelPath(smooth ? smoothed(points) : points), c.color, c.weight, erase);
        EXPECT_EQ(difference(drawing.paint.copyBuffer(), released), "") << "released";

        drawing.paint.gotoPrevStep();
        EXPECT_EQ(difference(drawing.paint.copyBuffer(), background()), "") << "undone";
        drawing.paint.gotoNextStep();
        EXPECT_EQ(difference(drawing.paint.copyBuffer(), released), "") << "redone";
    }
}

// A translucent stroke over a translucent one: each is one stroke of its own, the second laid over the first.
TEST(PaintStrokePixels, ASecondStrokeIsLaidOverTheFirstAndUndoneAlone)
{
    QColor const color(200, 30, 160, 100);
    StrokeDrawing drawing(PaintToolType::PenTool, color, 6);
    std::vector<QPointF> const first = loop(300);
    std::vector<QPointF> second_;
    for (QPointF const& point : loop(250))
        second_.emplace_back(1.0 - point.x(), point.y());
    std::vector<QPointF> const second = second_;

    for (auto const* points : {&first, &second}) {
        drawing.paint.mouseLeftButtonPressEvent(points->front());
        for (std::size_t i = 1; i < points->size(); ++i)
            drawing.paint.mouseMoveEvent((*points)[i], Qt::NoModifier);
        drawing.paint.mouseLeftButtonReleaseEvent(points->back());
    }
    QImage one = background();
    strokeOnce(one, pixelPath(smoothed(first)), color, 6, false);
    QImage both = one;
    strokeOnce(both, pixelPath(smoothed(second)), color, 6, false);
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), both), "");
    drawing.paint.gotoPrevStep();
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), one), "");
    drawing.paint.gotoPrevStep();
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), background()), "");
    drawing.paint.gotoNextStep();
    drawing.paint.gotoNextStep();
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), both), "");
}

// Shift turns the stroke into a straight line from where its smoothed curve ends; releasing Shift goes on freehand
// from the line's end. Each piece is a step of its own.
TEST(PaintStrokePixels, ShiftDrawsAStraightLineFromTheSmoothedEnd)
{
    QColor const color(20, 120, 250, 170);
    double const weight = 4;
    StrokeDrawing drawing(PaintToolType::PenTool, color, weight);
    std::vector<QPointF> const points = loop(200);
    drawing.paint.mouseLeftButtonPressEvent(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        drawing.paint.mouseMoveEvent(points[i], Qt::NoModifier);
    // Nearly level to the right: the line is snapped level with its start.
    std::vector<QPointF> const curve = smoothed(points);
    QPointF const lineEnd(curve.back().x() + 0.3, curve.back().y() + 0.02);
    drawing.paint.mouseMoveEvent(lineEnd - QPointF(0.1, 0), Qt::ShiftModifier);
    drawing.paint.mouseMoveEvent(lineEnd, Qt::ShiftModifier);
    QPoint const start = pixel(curve.back());
    QPoint const end(pixel(lineEnd).x(), start.y());

    QImage expected = background();
    strokeOnce(expected, pixelPath(curve), color, weight, false);
    QImage const strokeOnly = expected;
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen(color, weight));
        painter.drawLine(start, end);
    }
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), expected), "") << "with the line";

    // Freehand again from the line's end, a few points down.
    std::vector<QPointF> tail{QPointF(lineEnd.x(), curve.back().y())};
    for (int i = 1; i <= 10; ++i) {
        tail.emplace_back(tail.front().x(), tail.front().y() + i * 0.01);
        drawing.paint.mouseMoveEvent(tail.back(), Qt::NoModifier);
    }
    drawing.paint.mouseLeftButtonReleaseEvent(tail.back());
    QImage withTail = expected;
    strokeOnce(withTail, pixelPath(tail), color, weight, false);
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), withTail), "") << "with the freehand tail";

    drawing.paint.gotoPrevStep();
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), expected), "") << "tail undone";
    drawing.paint.gotoPrevStep();
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), strokeOnly), "") << "line undone";
    drawing.paint.gotoPrevStep();
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), background()), "") << "stroke undone";
    for (int i = 0; i < 3; ++i)
        drawing.paint.gotoNextStep();
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), withTail), "") << "all redone";
}

// A drawing set from a picture with straight (not premultiplied) alpha keeps that format; the stroke is still the
// whole polyline stroked once into it, and undo gives back the picture exactly, faint colours included.
TEST(PaintStrokePixels, AStraightAlphaDrawingGetsTheSamePixels)
{
    QColor const color(250, 120, 20, 90);
    StrokeDrawing drawing(PaintToolType::PenTool, color, 4);
    QImage const straight = background().convertToFormat(QImage::Format_ARGB32);
    drawing.paint.setOverlayBuffer(straight);
    std::vector<QPointF> const points = loop(300);
    drawing.paint.mouseLeftButtonPressEvent(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        drawing.paint.mouseMoveEvent(points[i], Qt::NoModifier);
    QImage grown = straight;
    strokeOnce(grown, pixelPath(points), color, 4, false);
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), grown), "") << "while it grows";
    drawing.paint.mouseLeftButtonReleaseEvent(points.back());
    drawing.paint.gotoPrevStep();
    EXPECT_EQ(difference(drawing.paint.copyBuffer(), straight), "") << "undone";
}
