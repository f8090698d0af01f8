// A plain timing program: the desktop drawing's costs against QPainter doing the same drawing into a QImage, in one
// run, at 1920 x 1080 on Qt's offscreen platform (or whatever QT_QPA_PLATFORM names).
//
// 1. A pen stroke of 10,000 points drawn through the drawing model and a shown canvas: each move is sent as a mouse
//    event and the repaint it asks for is run, as on screen. The time per move around the 1,000th and around the
//    10,000th point, against QPainter drawing the same segments one by one into an image, and beside them what a
//    widget that repaints the same rectangles and draws nothing costs (the event and the repaint cycle).
// 2. A full repaint of 100 strokes over a flattened picture (200 strokes drawn, the older 100 flattened), through the
//    canvas and through the model alone, against QPainter drawing the same picture and strokes into an image.

#include "bench/elapsed.h"
#include "ui/desktop/drawing/canvas.h"
#include "ui/desktop/drawing/painter.h"
#include "ui/desktop/drawing/tool_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr int strokePoints = 10000;
// The moves averaged around each point of interest.
constexpr int window = 200;
constexpr double penWidth = 6;

// Handwriting over the whole frame: three pixels a move along lines 64 pixels apart, up and down by 20 pixels, so
// that like a hand the stroke moves on rather than drawing over itself.
QPoint scribble(int i)
{
    constexpr int perLine = (frameWidth - 40) / 3;
    int const line = i / perLine;
    int const along = i % perLine;
    return QPoint(20 + 3 * along, 40 + 64 * line + int(20 * std::sin(along * 0.21)));
}

QPen pen(QColor const& color)
{
    return QPen(QBrush(color), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The median of the times of the moves [from, from + window): a moment the machine spent elsewhere moves a mean of
// a few microseconds a lot, a median not.
double medianOf(std::vector<double> const& times, int from)
{
    std::vector<double> part(times.begin() + from, times.begin() + from + window);
    std::nth_element(part.begin(), part.begin() + window / 2, part.end());
    return part[window / 2];
}

// The floor under any widget that draws as the pointer moves: a widget that asks for the repaint of the same
// rectangles a stroke reports and paints nothing in them.
class RepaintOnly : public QWidget
{
protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QPoint const point = event->pos();
        update(QRect(last, point).normalized().adjusted(-4, -4, 4, 4));
        last = point;
    }
    void paintEvent(QPaintEvent*) override { QPainter painter(this); }

private:
    QPoint last;
};

std::vector<double> widgetMoves(QWidget& widget)
{
    std::vector<double> times(strokePoints + 1, 0.0);
    QElapsedTimer clock;
    for (int i = 1; i <= strokePoints; ++i) {
        clock.start();
        QMouseEvent event(QEvent::MouseMove, scribble(i), widget.mapToGlobal(scribble(i)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
        QApplication::processEvents();
        times[std::size_t(i)] = bench::msSince(clock);
    }
    return times;
}

std::vector<double> canvasStroke(ui::desktop::drawing::Canvas& canvas)
{
    std::vector<double> times(strokePoints + 1, 0.0);
    auto send = [&](QEvent::Type type, QPoint const& point, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, point, canvas.mapToGlobal(point), button, held, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    };
    send(QEvent::MouseButtonPress, scribble(0), Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    QElapsedTimer clock;
    for (int i = 1; i <= strokePoints; ++i) {
        clock.start();
        send(QEvent::MouseMove, scribble(i), Qt::NoButton, Qt::LeftButton);
        // The repaint the move asked for, as the event loop runs it on screen.
        QApplication::processEvents();
        times[std::size_t(i)] = bench::msSince(clock);
    }
    send(QEvent::MouseButtonRelease, scribble(strokePoints), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    return times;
}

std::vector<double> qpainterStroke()
{
    std::vector<double> times(strokePoints + 1, 0.0);
    QImage image(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen(Qt::red));
    QElapsedTimer clock;
    for (int i = 1; i <= strokePoints; ++i) {
        clock.start();
        painter.drawLine(scribble(i - 1), scribble(i));
        times[std::size_t(i)] = bench::msSince(clock);
    }
    return times;
}

// Stroke k of the repaint test: 40 points along a short wave.
std::vector<QPoint> shapePoints(int k)
{
    std::vector<QPoint> points;
    int const x0 = (k * 97) % (frameWidth - 300) + 20;
    int const y0 = (k * 53) % (frameHeight - 100) + 50;
    for (int j = 0; j < 40; ++j)
        points.emplace_back(x0 + j * 7, y0 + int(30 * std::sin(j * 0.4)));
    return points;
}

template <typename Draw> double bestOf(int runs, Draw draw)
{
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        draw();
        best = std::min(best, bench::msSince(clock));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    ui::desktop::drawing::ToolSettings tools;
    tools.setColor(Qt::red);
    tools.setWeight(penWidth);
    tools.setTool(ui::desktop::drawing::Tool::Pen);
    ui::desktop::drawing::Painter model;
    ui::desktop::drawing::Canvas canvas;
    canvas.setToolSettings(&tools);
    canvas.setPainter(&model);
    canvas.setFixedSize(frameWidth, frameHeight);
    canvas.show();
    if (!QTest::qWaitForWindowExposed(&canvas)) {
        std::fprintf(stderr, "desktop_drawing_bench: the canvas was not shown\n");
        return 1;
    }
    QApplication::processEvents();

    std::vector<double> const drawn = canvasStroke(canvas);
    std::vector<double> const plain = qpainterStroke();
    std::vector<double> floor;
    {
        RepaintOnly widget;
        widget.setFixedSize(frameWidth, frameHeight);
        widget.show();
        QTest::qWaitForWindowExposed(&widget);
        floor = widgetMoves(widget);
    }
    double const drawn1000 = medianOf(drawn, 1000 - window / 2);
    double const drawn10000 = medianOf(drawn, strokePoints - window + 1);
    double const plain1000 = medianOf(plain, 1000 - window / 2);
    double const plain10000 = medianOf(plain, strokePoints - window + 1);
    std::printf("pen stroke of %d points at %dx%d, ms per move (median of %d moves)\n", strokePoints, frameWidth,
                frameHeight, window);
    std::printf("  canvas + model  at 1,000: %.4f  at 10,000: %.4f  (10,000 / 1,000: %.2f)\n", drawn1000, drawn10000,
                drawn10000 / drawn1000);
    std::printf("  QPainter        at 1,000: %.4f  at 10,000: %.4f\n", plain1000, plain10000);
    std::printf("  a widget's move and repaint alone, drawing nothing: %.4f\n", medianOf(floor, 1000 - window / 2));
    std::printf("  canvas / QPainter at 1,000: %.2f  at 10,000: %.2f\n", drawn1000 / plain1000,
                drawn10000 / plain10000);

    // 200 strokes: the older 100 are flattened into the background picture.
    model.reset();
    for (int k = 0; k < 2 * ui::desktop::drawing::Painter::maxShapes; ++k) {
        std::vector<QPoint> const points = shapePoints(k);
        model.startPenCurve(points.front(), QColor::fromHsv(k * 37 % 360, 200, 230), penWidth);
        for (QPoint const& point : points)
            model.addPoint(point);
        model.finishCurve();
    }
    QApplication::processEvents();
    // The same picture and strokes for QPainter: the flattened ones drawn once into a picture beforehand.
    QImage background(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::transparent);
    std::vector<QPainterPath> paths;
    std::vector<QColor> colors;
    {
        QPainter painter(&background);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < 2 * ui::desktop::drawing::Painter::maxShapes; ++k) {
            std::vector<QPoint> const points = shapePoints(k);
            QPainterPath path;
            path.moveTo(points.front());
            for (QPoint const& point : points)
                path.lineTo(point);
            QColor const color = QColor::fromHsv(k * 37 % 360, 200, 230);
            if (k < ui::desktop::drawing::Painter::maxShapes) {
                painter.setPen(pen(color));
                painter.drawPath(path);
            } else {
                paths.push_back(path);
                colors.push_back(color);
            }
        }
    }
    QImage target(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    int const runs = 20;
    double const canvasFull = bestOf(runs, [&] { canvas.repaint(); });
    double const modelFull = bestOf(runs, [&] {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        model.render(painter, QRect(0, 0, frameWidth, frameHeight));
    });
    double const plainFull = bestOf(runs, [&] {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(0, 0, background);
        for (std::size_t k = 0; k < paths.size(); ++k) {
            painter.setPen(pen(colors[k]));
            painter.drawPath(paths[k]);
        }
    });
    std::printf("full repaint of %d strokes over a flattened picture at %dx%d, ms (best of %d)\n",
                ui::desktop::drawing::Painter::maxShapes, frameWidth, frameHeight, runs);
    std::printf("  canvas: %.3f  model alone: %.3f  QPainter: %.3f  (canvas / QPainter: %.2f, model / QPainter: "
                "%.2f)\n",
                canvasFull, modelFull, plainFull, canvasFull / plainFull, modelFull / plainFull);
    return 0;
}
