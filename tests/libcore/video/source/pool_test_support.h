#pragma once

// What the pool tests build on: blank sources of known colours that also play a constant sound level, count their
// draws and can report another state, software canvases to draw into and an event loop to wait in.

#include "libcore/media/image_sample.h"
#include "libcore/video/source/blank_source.h"
#include "libcore/video/source/info/blank_info.h"

#include "tests/libcore/video/source/source_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace pool_test {

class ToneBlank : public core::video::source::Blank
{
public:
    ToneBlank(core::video::ICore* core, QColor const& color, float level, int id = 0)
        : Blank(core, QSharedPointer<core::video::source::info::BlankInfo>::create(color), id), m_level(level)
    {}

    int state() const override { return m_state; }
    void setState(int state) { m_state = state; }

    void draw(core::video::IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override
    {
        ++draws;
        QRect own;
        Blank::draw(painter, target, sourceSize, paintedRect ? paintedRect : &own);
        lastTarget = target;
        lastPainted = paintedRect ? *paintedRect : own;
    }

    void readAudio(float* buffer, unsigned int frames) override { std::fill(buffer, buffer + 2 * frames, m_level); }
    bool hasAudio() const override { return m_level != 0.0f; }

    std::atomic<int> draws{0};
    // Of the last draw: the rectangle asked for and the one the painter reports, clipped to its device.
    QRectF lastTarget;
    QRect lastPainted;

private:
    float const m_level;
    std::atomic<int> m_state{Ready};
};

inline QSharedPointer<ToneBlank> tone(core::video::ICore* core, QColor const& color, float level = 0.0f, int id = 0)
{
    return QSharedPointer<ToneBlank>::create(core, color, level, id);
}

inline std::shared_ptr<core::media::ImageSample> canvas(QSize size, QColor const& color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return std::make_shared<core::media::ImageSample>(image);
}

// Runs the event loop until the condition holds; false when it did not within the time.
inline bool spinUntil(std::function<bool()> const& done, std::chrono::milliseconds timeout = std::chrono::seconds(3))
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

} // namespace pool_test
