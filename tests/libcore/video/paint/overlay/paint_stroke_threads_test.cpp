// Frames composed on one thread while the other draws a long pen stroke, which is drawn off the buffer lock as it
// grows and smoothed into a copy of the picture at its release.

#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"

#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace paint_stroke_threads_test {

using core::video::paint::Paint;
using core::video::paint::PaintToolSettings;
using core::video::paint::PaintToolType;

QSize const frameSize(960, 540);

QImage composed(QImage const& drawing)
{
    QImage frame(drawing.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.drawImage(0, 0, drawing);
    return frame;
}

// The video thread: frames one after the other, and on request one frame begun after the request, handed back; the
// frames that follow are of the size last asked for.
class VideoThread
{
public:
    explicit VideoThread(Paint& paint) : m_paint(paint), m_thread([this] { run(); }) {}
    ~VideoThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // A frame composed after this call, at `size`; null when none came within a minute.
    QImage frameAfterNow(QSize const& size = frameSize)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        int const request = ++m_requested;
        m_requestedSize = size;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_served >= request; });
        return m_served >= request ? m_frame : QImage();
    }

    int frames() const { return m_frames; }

private:
    void run()
    {
        QImage frame;
        for (;;) {
            int request = 0;
            QSize size = frameSize;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_done)
                    return;
                request = m_requested;
                size = m_requestedSize;
            }
            if (request > m_served) {
                QImage requested(size, QImage::Format_ARGB32_Premultiplied);
                requested.fill(Qt::black);
                m_paint.overlay(&requested, size);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_frame = requested;
                m_served = request;
                m_changed.notify_all();
                continue;
            }
            if (frame.size() != size)
                frame = QImage(size, QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::black);
            m_paint.overlay(&frame, size);
            ++m_frames;
        }
    }

    Paint& m_paint;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    int m_requested = 0;
    int m_served = 0;
    QSize m_requestedSize = frameSize;
    QImage m_frame;
    std::atomic<int> m_frames{0};
    std::thread m_thread;
};

} // namespace paint_stroke_threads_test

using namespace paint_stroke_threads_test;

// Every frame begun after a pointer move shows the stroke as that move left it, translucent colour and all: the
// tiles laid in while frames are composed are whole. Frames go on being composed all along the stroke, through a
// change of the frame's size in the middle of it and through the release, which smooths the stroke.
TEST(PaintStrokeThreads, FramesShowTheGrowingStrokeAsEachMoveLeftIt)
{
    PaintToolSettings tools(nullptr);
    tools.setColor(QColor(40, 200, 250, 150));
    tools.setWeight(5);
    tools.setTool(PaintToolType::PenTool);
    tools.enable();
    Paint paint(&tools);
    paint.setVisible(true);
    QImage blank(frameSize, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    paint.setOverlayBuffer(blank);

    VideoThread video(paint);
    int const points = 3000;
    double const pi = std::acos(-1.0);
    auto const at = [&](int i) {
        double const t = 2.0 * pi * i / points;
        return QPointF(0.5 + 0.45 * std::sin(3.0 * t + 0.3), 0.5 + 0.42 * std::sin(2.0 * t));
    };
    paint.mouseLeftButtonPressEvent(at(0));
    int checked = 0;
    int framesBefore = video.frames();
    int movesWithFrames = 0;
    for (int i = 1; i < points; ++i) {
        paint.mouseMoveEvent(at(i), Qt::NoModifier);
        if (video.frames() != framesBefore)
            ++movesWithFrames;
        framesBefore = video.frames();
        if (i == points / 2) {
            // One frame of another size: the drawing is brought to it, and the stroke goes on in that picture.
            ASSERT_FALSE(video.frameAfterNow(QSize(640, 360)).isNull());
        }
        if (i % 250 != 0)
            continue;
        QImage const expected = composed(paint.copyBuffer());
        QImage const frame = video.frameAfterNow(expected.size());
        ASSERT_FALSE(frame.isNull()) << "no frame after move " << i;
        EXPECT_EQ(frame, expected) << "after move " << i;
        ++checked;
    }
    paint.mouseLeftButtonReleaseEvent(at(points - 1));
    QImage const drawing = paint.copyBuffer();
    EXPECT_EQ(drawing.size(), QSize(640, 360));
    QImage const frame = video.frameAfterNow(drawing.size());
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame, composed(drawing)) << "after the release";
    EXPECT_EQ(checked, points / 250 - 1);
    // Frames went on being composed between the moves.
    EXPECT_GT(movesWithFrames, 0);
    EXPECT_TRUE(paint.hasPrevStep());
}
