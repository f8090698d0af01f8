// What a box's drawing and its ticker text cost, at 1920 x 1080 on the software back-end, on a box that shows one
// full-frame picture, in interleaved rounds:
//
//   a. per frame: the box with a drawing that holds one pen stroke and a ticker text running right to left, against
//      the same box alone, and against QPainter drawing the stroke's path (the same pen, antialiased) onto the
//      composed frame, as a box that kept the points and drew them every frame would. The stroke follows the same
//      curve across the whole frame with 100 and with 10,000 pointer positions, so that only the number of points
//      differs; a box with the text alone splits what the text and the drawing each add;
//   b. one pointer move while the stroke is drawn, at its 10,000th point (the median of the moves from the
//      9,990th to the 10,000th), against the move at its 100th point (the median of the moves from the 95th to the
//      105th): a move draws only what its new segment changes, so its cost should not grow with the stroke. The
//      stroke is drawn through the drawing's own mouse handling, press, moves and release, as the preview hands
//      them on;
//   c. the video thread's longest wait for the drawing's buffer lock while a second stroke of 10,000 points is
//      drawn (press to release, the release smoothing it), against as many frames with no stroke in progress: a
//      thread paints the drawing into a 1080p frame 60 times a second (Paint::overlay, which takes the lock and
//      lays the drawing on), and the longest of those calls in each phase is compared.
//
//     vz_overlays_bench [rounds, default 5] [frames per round, default 40]
//
// A plain timing program, like the frame clock's; its settings live in a temporary folder.

#include "bench/box_picture.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "libcore/media/image_sample.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/player/player.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/source.h"
#include "libcore/video/text/text.h"
#include "tests/support/neutral_core.h"
#include "tests/support/player_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

QSize const kFrame(1920, 1080);
// The pen as the drawing panel sets it: weight 2 of 1..20 is a line of 2 * 1920 / 230 = 16.7 pixels at 1080p.
float const kWeight = 2.0f;
QColor const kColor(230, 40, 40);
int const kLongStroke = 10000;
int const kShortStroke = 100;
// The video thread's pace while the waits for the drawing are measured: 60 frames a second.
std::chrono::microseconds const kFramePeriod(16667);

class BenchCore : public test_support::NeutralCore
{
public:
    QSize frameSize() const override { return kFrame; }
};

// `count` pointer positions (relative to the frame) along one loop of a Lissajous curve that sweeps the whole
// frame: at 10,000 points they lie about two pixels apart, as a hand moving the mouse gives them.
std::vector<QPointF> strokePoints(int count)
{
    std::vector<QPointF> points;
    points.reserve(std::size_t(count));
    double const pi = std::acos(-1.0);
    for (int i = 0; i < count; ++i) {
        double const t = 2.0 * pi * i / count;
        points.emplace_back(0.5 + 0.42 * std::sin(5.0 * t + 0.5), 0.5 + 0.40 * std::sin(4.0 * t));
    }
    return points;
}

// The path the drawing strokes for these points: whole pixels, repeats of a pixel left out.
QPainterPath pixelPath(std::vector<QPointF> const& points)
{
    QPainterPath path;
    QPoint previous;
    for (std::size_t i = 0; i < points.size(); ++i) {
        QPoint const pixel(int(points[i].x() * kFrame.width()), int(points[i].y() * kFrame.height()));
        if (i == 0)
            path.moveTo(pixel);
        else if (pixel != previous)
            path.lineTo(pixel);
        previous = pixel;
    }
    return path;
}

QPen strokePen()
{
    return QPen(QBrush(kColor, Qt::SolidPattern), kWeight * kFrame.width() / 230.0, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin);
}

struct Series
{
    std::string name;
    std::vector<double> ms;
    double median() const { return bench::percentile(ms, 0.5); }
};

void printRow(Series const& series)
{
    std::printf("  %-52s median %8.3f ms  p90 %8.3f ms\n", series.name.c_str(), series.median(),
                bench::percentile(series.ms, 0.9));
}

void printGoal(char const* what, double value, char const* unit, char const* goal, bool met)
{
    std::printf("  %-62s %7.3f%-3s %-24s %s\n", what, value, unit, goal, met ? "met" : "missed");
}

struct Overlays
{
    QSharedPointer<core::video::paint::Paint> paint;
    QSharedPointer<core::video::text::Text> text;
};

int run(int rounds, int frames)
{
    BenchCore core;
    core::video::render::CpuContext context;
    // The collection's tool settings: drawing on, the pen, its weight and colour.
    core::video::paint::PaintToolSettings tools(nullptr);
    tools.setTool(core::video::paint::PaintToolType::PenTool);
    tools.setWeight(kWeight);
    tools.setColor(kColor);
    tools.enable();

    QString const picture = bench::writePicture(kFrame);
    std::vector<std::unique_ptr<core::video::box::Box>> boxes;
    auto const makeBox = [&]() -> core::video::box::Box* {
        boxes.push_back(std::make_unique<core::video::box::Box>(&core, false, false, &tools, nullptr));
        core::video::box::Box* const box = boxes.back().get();
        if (picture.isEmpty() || !bench::showPicture(*box->layers().first(), picture))
            return nullptr;
        return box;
    };
    auto const addText = [](core::video::box::Box& box) {
        QSharedPointer<core::video::IObjectItem> const item(
            box.createObjectItem(core::video::IObjectItem::Type::Text, true));
        box.objectList()->appendObject(item);
        auto const text = qobject_cast<core::video::TextObjectItem*>(item.data())->textInterface();
        text->setText(QStringLiteral("Breaking: the overlays bench measures what a drawing and a ticker cost the "
                                     "video thread on every frame of the box"));
        text->setScrollingType(core::video::text::ScrollingType::HorizontalRightToLeft);
        text->setScrollingSpeed(0.5f);
        return text;
    };
    auto const addPaint = [](core::video::box::Box& box) {
        QSharedPointer<core::video::IObjectItem> const item(
            box.createObjectItem(core::video::IObjectItem::Type::Draw, true));
        box.objectList()->appendObject(item);
        item->setVisible(true);
        auto const paint = qobject_cast<core::video::DrawObjectItem*>(item.data())->paintInterface();
        // The drawing at the frame's size from the start, as after its first frame: a new drawing starts at
        // 1280 x 720 and is brought to the frame's size by the first frame that shows something of it.
        QImage blank(kFrame, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        paint->setOverlayBuffer(blank);
        return paint;
    };

    core::video::box::Box* const plain = makeBox();
    core::video::box::Box* const textOnly = makeBox();
    core::video::box::Box* const shortBox = makeBox();
    core::video::box::Box* const longBox = makeBox();
    if (!plain || !textOnly || !shortBox || !longBox) {
        std::fprintf(stderr, "the boxes show no layer\n");
        return 1;
    }
    addText(*textOnly);
    Overlays shortOverlays{addPaint(*shortBox), addText(*shortBox)};
    Overlays longOverlays{addPaint(*longBox), addText(*longBox)};

    // The strokes, drawn through the drawing's mouse handling; every move of the long one is timed.
    std::vector<QPointF> const shortPoints = strokePoints(kShortStroke);
    std::vector<QPointF> const longPoints = strokePoints(kLongStroke);
    auto const drawStroke = [](core::video::paint::Paint& paint, std::vector<QPointF> const& points,
                               std::vector<double>* moves) {
        paint.mouseLeftButtonPressEvent(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            QElapsedTimer clock;
            clock.start();
            paint.mouseMoveEvent(points[i], Qt::NoModifier);
            if (moves)
                moves->push_back(bench::msSince(clock));
        }
        QElapsedTimer clock;
        clock.start();
        paint.mouseLeftButtonReleaseEvent(points.back());
        return bench::msSince(clock);
    };
    drawStroke(*shortOverlays.paint, shortPoints, nullptr);
    QElapsedTimer strokeClock;
    strokeClock.start();
    // moves[i] is the move that brought the stroke to point i + 2 (the press gave the first).
    std::vector<double> moves;
    double const releaseMs = drawStroke(*longOverlays.paint, longPoints, &moves);
    double const strokeMs = bench::msSince(strokeClock);
    auto const moveAt = [&](int point) { return moves[std::size_t(point - 2)]; };
    Series lastMoves{"pointer move at the 10,000th point", {}};
    for (int point = kLongStroke - 10; point <= kLongStroke; ++point)
        lastMoves.ms.push_back(moveAt(point));
    Series earlyMoves{"pointer move at the 100th point", {}};
    for (int point = kShortStroke - 5; point <= kShortStroke + 5; ++point)
        earlyMoves.ms.push_back(moveAt(point));
    QCoreApplication::processEvents();

    // The video thread's waits: a drawing of its own that already holds the long stroke, and a second stroke drawn
    // into it while a thread lays the drawing into a frame over and over.
    core::video::box::Box* const lockBox = makeBox();
    if (!lockBox) {
        std::fprintf(stderr, "the box shows no layer\n");
        return 1;
    }
    auto const lockPaint = addPaint(*lockBox);
    drawStroke(*lockPaint, longPoints, nullptr);
    std::vector<QPointF> secondPoints;
    for (QPointF const& point : longPoints)
        secondPoints.emplace_back(1.0 - point.x(), point.y());
    // Calls until `during` has returned, or as many as `frames` when it is given.
    auto const overlayCalls = [&](std::function<void()> const& during, std::size_t frames) {
        std::vector<double> calls;
        std::atomic<bool> stop{false};
        std::thread video([&] {
            QImage frame(kFrame, QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::black);
            auto tick = std::chrono::steady_clock::now();
            while (frames ? calls.size() < frames : !stop) {
                QElapsedTimer clock;
                clock.start();
                lockPaint->overlay(&frame, kFrame);
                calls.push_back(bench::msSince(clock));
                tick += kFramePeriod;
                std::this_thread::sleep_until(tick);
            }
        });
        during();
        stop = true;
        video.join();
        return calls;
    };
    QElapsedTimer secondClock;
    secondClock.start();
    std::vector<double> const duringStroke = overlayCalls([&] { drawStroke(*lockPaint, secondPoints, nullptr); }, 0);
    double const secondMs = bench::msSince(secondClock);
    std::vector<double> const idle = overlayCalls([] {}, duringStroke.size());
    double const longestDuring = *std::max_element(duringStroke.begin(), duringStroke.end());
    double const longestIdle = *std::max_element(idle.begin(), idle.end());

    auto const compose = [&](core::video::box::Box& box) {
        return box.render(nullptr, kFrame, kFrame, &context, false);
    };
    // The frame QPainter draws onto: the box's picture as composed, a copy of its own.
    QImage target = compose(*plain)->image().copy();
    QPainterPath const shortPath = pixelPath(shortPoints);
    QPainterPath const longPath = pixelPath(longPoints);
    auto const drawDirect = [&](QPainterPath const& path) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(strokePen());
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    };

    // Warm up: the text's layout, the drawing's first frames, the caches of the picture.
    QElapsedTimer warming;
    warming.start();
    while (warming.elapsed() < 1500) {
        for (auto const& box : boxes)
            compose(*box);
        QCoreApplication::processEvents();
    }

    auto const time = [&](std::function<void()> const& step, Series& series) {
        for (int i = 0; i < frames; ++i) {
            QElapsedTimer clock;
            clock.start();
            step();
            series.ms.push_back(bench::msSince(clock));
        }
        QCoreApplication::processEvents();
    };
    Series plainFrame{"box alone", {}};
    Series textFrame{"box with the ticker text", {}};
    Series shortFrame{"box with the drawing (100 points) and the text", {}};
    Series longFrame{"box with the drawing (10,000 points) and the text", {}};
    Series shortDirect{"QPainter drawing the 100-point path onto the frame", {}};
    Series longDirect{"QPainter drawing the 10,000-point path onto the frame", {}};
    for (int round = 0; round < rounds; ++round) {
        time([&] { compose(*plain); }, plainFrame);
        time([&] { compose(*textOnly); }, textFrame);
        time([&] { compose(*shortBox); }, shortFrame);
        time([&] { compose(*longBox); }, longFrame);
        time([&] { drawDirect(shortPath); }, shortDirect);
        time([&] { drawDirect(longPath); }, longDirect);
    }

    std::printf("%d rounds of %d frames at %dx%d on the software back-end; pen %.1f px, antialiased\n", rounds, frames,
                kFrame.width(), kFrame.height(), double(strokePen().widthF()));
    std::printf("\nper frame\n");
    for (Series const* series : {&plainFrame, &textFrame, &shortFrame, &longFrame, &shortDirect, &longDirect})
        printRow(*series);

    double const textAdds = textFrame.median() - plainFrame.median();
    double const shortAdds = shortFrame.median() - plainFrame.median();
    double const longAdds = longFrame.median() - plainFrame.median();
    std::printf("\nwhat the overlays add to the box alone\n");
    std::printf("  %-52s %8.3f ms\n", "the text alone", textAdds);
    std::printf("  %-52s %8.3f ms  (the drawing's share %.3f ms)\n", "drawing (100 points) and text", shortAdds,
                shortAdds - textAdds);
    std::printf("  %-52s %8.3f ms  (the drawing's share %.3f ms)\n", "drawing (10,000 points) and text", longAdds,
                longAdds - textAdds);

    std::printf("\nthe stroke through the mouse handling\n");
    for (int point : {100, 1000, 5000, kLongStroke})
        std::printf("  %-52s %8.3f ms\n", ("move at point " + std::to_string(point)).c_str(), moveAt(point));
    printRow(earlyMoves);
    printRow(lastMoves);
    std::printf("  %-52s %8.3f ms\n", "release (smoothing the stroke, redrawn once)", releaseMs);
    std::printf("  %-52s %8.1f ms\n", "the whole 10,000-point stroke, press to release", strokeMs);

    std::printf("\nthe video thread laying the drawing into a 1080p frame at 60 fps (Paint::overlay), %zu calls each\n",
                duringStroke.size());
    std::printf("  %-52s %8.3f ms  median %8.3f ms\n", "longest call while a 10,000-point stroke is drawn",
                longestDuring, bench::percentile(duringStroke, 0.5));
    std::printf("  %-52s %8.3f ms  median %8.3f ms\n", "longest call with no stroke in progress", longestIdle,
                bench::percentile(idle, 0.5));
    std::printf("  %-52s %8.1f ms\n", "that stroke, press to release, beside the frames", secondMs);

    double const shortRatio = shortDirect.median() > 0 ? shortAdds / shortDirect.median() : 0;
    double const longRatio = longDirect.median() > 0 ? longAdds / longDirect.median() : 0;
    double const alike = shortAdds > 0 ? std::abs(longAdds - shortAdds) / shortAdds : 0;
    double const moveRatio = earlyMoves.median() > 0 ? lastMoves.median() / earlyMoves.median() : 0;
    double const waitAdds = longestDuring - longestIdle;
    std::printf("\ngoals\n");
    printGoal("overlays added / direct drawing, 100 points", shortRatio, "x", "(goal <= 0.25)", shortRatio <= 0.25);
    printGoal("overlays added / direct drawing, 10,000 points", longRatio, "x", "(goal <= 0.25)", longRatio <= 0.25);
    printGoal("overlays added at 10,000 points against 100 points, difference", alike * 100, "%", "(goal <= 10%)",
              alike <= 0.10);
    printGoal("pointer move at the 10,000th point / at the 100th", moveRatio, "x", "(goal <= 2)", moveRatio <= 2.0);
    printGoal("video thread's longest wait, stroke in progress - none", waitAdds, "ms", "(goal <= 2 ms)",
              waitAdds <= 2.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runRoundsWithTemporaryHome<QGuiApplication>(argc, argv, "vz_overlays_bench", run);
}
