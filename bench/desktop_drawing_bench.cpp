// A plain timing program: the desktop drawing's costs against QPainter doing the same drawing into a QImage, in one
// run, at 1920 x 1080 on Qt's offscreen platform (or whatever QT_QPA_PLATFORM names).
//
// 1. A pen stroke of 10,000 points drawn through the drawing model and a shown canvas: each move is sent as a mouse
//    event and the repaint it asks for is run before the next move, as on a screen whose program keeps up with the
//    pointer. The time per move around the 1,000th and around the 10,000th point, against a shown widget that does
//    the same with QPainter alone: it draws each new segment into a QImage and shows the rectangle it changed (the
//    way a QPainter program draws under the pointer). Beside them, for reference, QPainter drawing the segments one
//    by one into an image with nothing shown, and a widget that repaints the same rectangles and draws nothing (the
//    event and the repaint cycle).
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

// The lowest of the medians around the 1,000th and the last point over the rounds a stroke was drawn in: the sides
// take turns, so that a spell of load on the shared machine slows one round of each rather than all of one side.
struct Medians
{
    double at1000 = 1e9;
    double at10000 = 1e9;

    void take(std::vector<double> const& times)
    {
        at1000 = std::min(at1000, medianOf(times, 1000 - window / 2));
        at10000 = std::min(at10000, medianOf(times, strokePoints - window + 1));
    }
};

// The floor under any widget that draws as the pointer moves: a widget that asks for the repaint of the same
// rectangles a stroke reports and paints nothing in them.
class RepaintOnly : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent* event) override { last = event->pos(); }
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

// QPainter's own way to draw under the pointer: each move draws the new segment into an image that holds the
// drawing and asks for the repaint of the rectangle it changed, which copies that part of the image to the screen.
class QPainterScribble : public QWidget
{
public:
    QPainterScribble() : image(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::transparent);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { last = event->pos(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QPoint const point = event->pos();
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(pen(Qt::red));
            painter.drawLine(last, point);
        }
        int const reach = int(penWidth / 2) + 2;
        update(QRect(last, point).normalized().adjusted(-reach, -reach, reach, reach));
        last = point;
    }
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        QRect const rect = event->rect();
        painter.drawImage(rect, image, rect);
    }

private:
    QImage image;
    QPoint last;
};

// A press, 10,000 moves and a release sent to the widget, each move timed with the repaint it asked for.
std::vector<double> widgetStroke(QWidget& widget)
{
    std::vector<double> times(strokePoints + 1, 0.0);
    auto send = [&](QEvent::Type type, QPoint const& point, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, point, widget.mapToGlobal(point), button, held, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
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

// A new widget of the frame's size, shown, and the stroke drawn on it.
template <typename Widget> std::vector<double> strokeOnNew()
{
    Widget widget;
    widget.setFixedSize(frameWidth, frameHeight);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        std::fprintf(stderr, "desktop_drawing_bench: a widget was not shown; its figures mean nothing\n");
    QApplication::processEvents();
    return widgetStroke(widget);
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

    constexpr int rounds = 3;
    Medians drawn, scribbled, plain, floor;
    for (int round = 0; round < rounds; ++round) {
        model.reset();
        QApplication::processEvents();
        drawn.take(widgetStroke(canvas));
        scribbled.take(strokeOnNew<QPainterScribble>());
        plain.take(qpainterStroke());
        floor.take(strokeOnNew<RepaintOnly>());
    }
    std::printf("pen stroke of %d points at %dx%d, ms per move (median of %d moves, the lowest of %d rounds)\n",
                strokePoints, frameWidth, frameHeight, window, rounds);
    std::printf("  canvas + model  at 1,000: %.4f  at 10,000: %.4f  (10,000 / 1,000: %.2f)\n", drawn.at1000,
                drawn.at10000, drawn.at10000 / drawn.at1000);
    std::printf("  QPainter widget at 1,000: %.4f  at 10,000: %.4f\n", scribbled.at1000, scribbled.at10000);
    std::printf("  canvas / QPainter widget at 1,000: %.2f  at 10,000: %.2f\n", drawn.at1000 / scribbled.at1000,
                drawn.at10000 / scribbled.at10000);
    std::printf("  QPainter into an image, nothing shown, at 1,000: %.4f  at 10,000: %.4f\n", plain.at1000,
                plain.at10000);
    std::printf("  canvas / QPainter into an image (the goal's ratio) at 1,000: %.2f  at 10,000: %.2f\n",
                drawn.at1000 / plain.at1000, drawn.at10000 / plain.at10000);
    std::printf("  for reference, a widget's move and repaint alone, drawing nothing: %.4f\n", floor.at1000);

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
