#include "libcore/video/chromakey/yuv_ellipsoid/cpu_engine.h"
#include "libcore/video/chromakey/yuv_ellipsoid/settings.h"

#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

VZ_USE_TEST_MAIN(core_application);

// The key's threads: the composing thread keys frames and asks for automatic set-ups while the UI thread changes
// the settings and receives the fits.
namespace keying_threads_test {

using core::video::chromakey::yuv_ellipsoid::CPUEngine;
using core::video::chromakey::yuv_ellipsoid::EllipsoidDesc;
using core::video::chromakey::yuv_ellipsoid::ISettings;
using core::video::chromakey::yuv_ellipsoid::Settings;

QImage greenThreadsFrame()
{
    QImage frame(64, 36, QImage::Format_ARGB32);
    frame.fill(qRgb(0, 255, 0));
    return frame;
}

TEST(YuvEllipsoidKeyingThreads, FramesKeyedWhileTheUiThreadChangesTheKey)
{
    auto const settings = Settings::create();
    settings->setEllipsoidDesc(EllipsoidDesc{149, 44, 22, 20, 20, 20});
    CPUEngine engine(settings);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::atomic<bool> badAlpha{false};

    std::thread composer([&] {
        QImage const source = greenThreadsFrame();
        while (!stop.load()) {
            QImage out = source.copy();
            engine.apply(nullptr, &out, source);
            // Every key the UI thread sets contains pure green: it is transparent, or untouched while no key.
            int const alpha = qAlpha(out.pixel(0, 0));
            if (alpha != 0 && alpha != 255)
                badAlpha = true;
            ++frames;
            // A frame a millisecond at most, as a composing thread paced by its clock keys them; one that keyed
            // without a pause would take a core of its own for the test's length.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 30; ++i) {
        settings->setSoftness(0.1 + 0.01 * i);
        settings->setSpillReduction(0.02 * i);
        settings->setEllipsoidDesc(EllipsoidDesc{149, 44, 22, 20 + i % 3, 20, 20});
        settings->setPickerType(i % 2 ? ISettings::statistical : ISettings::incremental);
        int const seen = frames.load();
        ASSERT_TRUE(test_support::eventually([&] { return frames.load() > seen; }));
    }
    stop = true;
    composer.join();
    EXPECT_FALSE(badAlpha);

    // After the last change, the next frame is keyed by the last values.
    settings->setEllipsoidDesc(EllipsoidDesc());
    std::thread last([&] {
        QImage out = greenThreadsFrame();
        engine.apply(nullptr, &out, out);
        EXPECT_EQ(qAlpha(out.pixel(0, 0)), 255);
    });
    last.join();
}

TEST(YuvEllipsoidKeyingThreads, EnginesComeAndGoWhileTheKeyChanges)
{
    auto const settings = Settings::create();
    settings->setEllipsoidDesc(EllipsoidDesc{149, 44, 22, 20, 20, 20});
    std::atomic<bool> stop{false};
    std::atomic<int> engines{0};
    std::thread composer([&] {
        QImage const source = greenThreadsFrame();
        while (!stop.load()) {
            // Built and destroyed on this thread, as a layer does when its algorithm switches.
            CPUEngine engine(settings);
            QImage out = source.copy();
            engine.apply(nullptr, &out, source);
            ++engines;
        }
    });
    // The first 2000 changes at once, then one a millisecond while the engines are still being made: each engine
    // still sees the key change while it builds its tables, and this thread does not take a core of its own.
    for (int i = 0; engines.load() < 20 || i < 2000; ++i) {
        settings->setSoftness(0.1 + 0.0001 * (i % 1000));
        if (i >= 2000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    composer.join();
    EXPECT_GE(engines.load(), 20);
}

TEST(YuvEllipsoidKeyingThreads, AutosetupFromTheComposingThreadLandsOnTheUiThread)
{
    auto const settings = Settings::create();
    std::atomic<bool> offThread{false};
    QObject::connect(settings.get(), &ISettings::ellipsoidDescChanged, settings.get(), [&] {
        if (QThread::currentThread() != settings->thread())
            offThread = true;
    });
    QSignalSpy changed(settings.get(), &ISettings::ellipsoidDescChanged);

    std::thread composer([&] {
        QImage const frame = greenThreadsFrame();
        for (int i = 0; i < 10; ++i) {
            settings->autosetup(frame);
            // The getters are read on this thread while the fits land on the UI thread.
            (void)settings->ellipsoidDesc();
            (void)settings->softness();
        }
    });
    composer.join();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return changed.count() > 0; }));
    EXPECT_EQ(settings->ellipsoidDesc(), (EllipsoidDesc{149, 44, 22, 1, 1, 1}));
    EXPECT_FALSE(offThread);
    EXPECT_TRUE(settings->adjustByLastAutosetup());
}

TEST(YuvEllipsoidKeyingThreads, SettingsMadeOnAnotherThreadStillApplyFitsOnTheUiThread)
{
    // A thread of its own makes the settings and runs their events until told to stop; the object is handed over
    // under a lock.
    std::mutex mutex;
    std::condition_variable madeChanged;
    std::shared_ptr<Settings> settings;
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        auto made = Settings::create();
        {
            std::lock_guard<std::mutex> const lock(mutex);
            settings = made;
        }
        madeChanged.notify_one();
        QEventLoop loop;
        while (!stop.load())
            loop.processEvents(QEventLoop::AllEvents, 10);
        made.reset(); // the last reference: destroyed on its own thread
    });
    std::shared_ptr<Settings> used;
    {
        std::unique_lock<std::mutex> lock(mutex);
        madeChanged.wait(lock, [&] { return settings != nullptr; });
        used = std::exchange(settings, nullptr);
    }

    std::atomic<bool> offUiThread{false};
    std::atomic<int> changes{0};
    QObject::connect(
        used.get(), &ISettings::ellipsoidDescChanged, used.get(),
        [&] {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                offUiThread = true;
            ++changes;
        },
        Qt::DirectConnection);
    used->autosetup(greenThreadsFrame());
    // The fit completes on the owner's thread and is posted on to this one.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return changes.load() > 0; }));
    EXPECT_FALSE(offUiThread);
    EXPECT_EQ(used->ellipsoidDesc(), (EllipsoidDesc{149, 44, 22, 1, 1, 1}));
    EXPECT_TRUE(used->adjustByLastAutosetup());

    used.reset();
    stop = true;
    owner.join();
}

} // namespace keying_threads_test
