#include "libcore/video/chromakey/chromakey.h"

#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/i_setupable.h"
#include "libcore/video/virtual_background/video_source.h"
#include "tests/libcore/video/virtual_background/background_source/video_source_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace chromakey_threads_test {

using core::video::chromakey::AlgorithmType;
using core::video::chromakey::Chromakey;
using core::video::chromakey::ISetupable;
using core::video::chromakey::SetupMode;
using core::video::virtual_background::VideoSource;

// Tall enough for the HSL engine to split its passes over threads of its own.
QImage screenWithFigure()
{
    QImage picture(QSize(48, 260), QImage::Format_ARGB32);
    picture.fill(qRgb(40, 200, 60));
    QPainter painter(&picture);
    painter.fillRect(16, 10, 16, 16, QColor(200, 40, 40));
    return picture;
}

// The render thread keys frames and reads the background's sound while the UI thread switches the algorithm, the
// blur, the set-up mode, the switch itself and the background source, each of which drops caches that the render
// thread may be using at that moment. Every frame must come out whole, keyed or not.
TEST(ChromakeyThreads, KeyingWhileTheUserChangesEverything)
{
    test_support::TempFolder folder;
    video_source_fixtures::SoftwareCore core;
    QImage blue(QSize(8, 6), QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 255));
    QString const picture = video_source_fixtures::pathIn(folder, "blue.png");
    ASSERT_TRUE(blue.save(picture));

    Chromakey key(&core);
    key.setEnabled(true);
    dynamic_cast<ISetupable*>(key.currentAlgorithmSettings().get())->onColorPicked(QColor(40, 200, 60));

    std::atomic<bool> stop{false};
    std::atomic<int> keyedFrames{0};
    std::thread render([&] {
        std::vector<float> sound(2 * 64);
        while (!stop) {
            QImage frame = screenWithFigure();
            key.apply(nullptr, &frame);
            if (frame.size() == QSize(48, 260) && qAlpha(frame.pixel(2, 2)) != 255)
                ++keyedFrames;
            key.readAudio(sound.data(), 64);
            key.currentBackgroundSample();
        }
    });

    for (int i = 0; i < 400; ++i) {
        key.setBlurRadius(unsigned(i % 6));
        if (i % 7 == 0)
            key.setAlgorithmType(i % 14 ? AlgorithmType::yuv_ellipsoid : AlgorithmType::hsl_keying);
        if (i % 5 == 0)
            key.setEnabled(i % 10 != 0);
        if (i % 11 == 0)
            key.setSetupMode(i % 22 ? SetupMode::autosetup : SetupMode::picker);
        if (i % 3 == 0)
            key.setBackgroundSource(i % 6 ? std::make_shared<VideoSource>(&core, picture) : nullptr);
        // The automatic set-ups post their results here.
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    // Ends on HSL keying with the picked screen, on, over nothing, so that the last frames come out transparent
    // where the screen was.
    key.setBackgroundSource(nullptr);
    key.setAlgorithmType(AlgorithmType::hsl_keying);
    key.setSetupMode(SetupMode::picker);
    key.setEnabled(true);
    int const before = keyedFrames;
    for (int i = 0; i < 200 && keyedFrames == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    render.join();
    EXPECT_GT(keyedFrames.load(), before);
}

} // namespace chromakey_threads_test
