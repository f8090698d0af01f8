#pragma once

// What the engine benchmarks share: the clocks they read, a consumer of the sample sender that records when each
// composed frame arrives, a pump of the UI thread's events, and full-size pictures to compose.

#include "libcore/media/i_sample_stealer.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"

#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace bench {

inline std::int64_t nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline std::int64_t threadCpuMicroseconds()
{
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return std::int64_t(spent.tv_sec) * 1000000 + spent.tv_nsec / 1000;
}

inline std::int64_t processCpuMicroseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (std::int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

// What the video thread handed out: per frame its start stamp, when it arrived, and the video thread's CPU clock
// then.
struct Arrival
{
    std::int64_t startMs;
    std::int64_t arrivalUs;
    std::int64_t threadCpuUs;
};

// Takes every frame as the virtual camera's driver does: ARGB32 in CPU memory.
class Consumer : public core::ISampleStealer
{
public:
    core::media::PixelFormat requiredVideoFormat() const override { return core::media::PixelFormat::ARGB32; }
    bool canReceiveNextVideoFrame() const override { return true; }
    bool canChangeVideoFrameSize() const override { return true; }
    void pushVideoFrame(std::shared_ptr<core::media::ImageSample> const& frame) override
    {
        Arrival const arrival{std::int64_t(frame->startTime().count()), nowMicroseconds(), threadCpuMicroseconds()};
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_recording)
            m_arrivals.push_back(arrival);
    }
    bool canReceiveNextAudioFrame() const override { return false; }
    void pushAudioFrame(float const*, std::uint32_t, std::chrono::milliseconds) override {}

    void record(bool on)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recording = on;
        if (on)
            m_arrivals.clear();
    }
    std::vector<Arrival> arrivals()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals;
    }

private:
    std::mutex m_mutex;
    bool m_recording = false;
    std::vector<Arrival> m_arrivals;
};

// Runs the UI thread's events (the box collection's tick among them) for that long, sleeping while there are none,
// so that the process's CPU time is the engine's and not a waiting loop's.
inline void pump(int milliseconds)
{
    QEventLoop loop;
    // A coarse timer may end the run 5 % early or late, which the frame count would show as frames lost or gained.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Four full-size pictures of different colours, saved as PNG files into the folder.
inline QStringList makePictures(QString const& folder)
{
    QStringList paths;
    QColor const colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        QImage picture(1920, 1080, QImage::Format_ARGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 1920, 1080);
        gradient.setColorAt(0, colours[i]);
        gradient.setColorAt(1, colours[(i + 1) % 4].darker());
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        QString const path = folder + QStringLiteral("/layer%1.png").arg(i + 1);
        picture.save(path);
        paths << path;
    }
    return paths;
}

} // namespace bench
