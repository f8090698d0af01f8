/*
 * Runs the settings and the engine from several threads at once and checks the results that must
 * hold whatever the timing. Settings are shared between threads through a shared pointer, while an
 * engine stays on the render thread that made it. Results are judged after the threads have been
 * joined.
 */
#include "libcore/video/chromakey/hsl/autosetup.h"
#include "libcore/video/chromakey/hsl/cpu_engine.h"
#include "libcore/video/chromakey/hsl/settings.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace hsl_concurrency_test {

namespace hsl = core::video::chromakey::hsl;
using hsl::Filter;
using hsl::Settings;

QImage greenScreen()
{
    QImage image(32, 18, QImage::Format_ARGB32);
    image.fill(QColor(0, 255, 0));
    return image;
}

TEST(HslSettingsConcurrency, AnAutosetupAskedOnAnotherThreadLandsOnTheUiThread)
{
    auto const settings = Settings::create();
    // Worked out directly on this thread, as the value that the asynchronous set-up has to arrive
    // at.
    auto const expected = hsl::getAutosetupFilter(greenScreen());
    std::thread render([settings] { settings->autosetup(greenScreen()); });
    // The render thread reads the atomics meanwhile, as the engine does.
    std::thread reader([settings] {
        for (int i = 0; i < 2000; ++i)
            (void)settings->hueFilter(), (void)settings->shrinkCountours(), (void)settings->spillReductionEnabled();
    });
    render.join();
    reader.join();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return settings->hueFilter() == expected[0]; }));
    // Read once without a further wait, so it must be in place by the time the hue filter shows
    // the result.
    EXPECT_EQ(settings->luminanceFilter(), expected[2]);
}

TEST(HslSettingsConcurrency, AnEngineKeysOnARenderThreadWhileTheUiThreadChangesItsSettings)
{
    auto const settings = Settings::create();
    settings->setSaturationFilter({0.5, 1.2, 0, 0});
    settings->setLuminanceFilter({0.5, 1.2, 0, 0});
    settings->setHueFilter({1.0 / 3, 0.1, 0, 0});
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::atomic<int> wrongAlpha{0};
    std::thread render([&] {
        hsl::CPUEngine engine(settings);
        QImage frame(24, 16, QImage::Format_ARGB32);
        while (!stop) {
            // The green is painted again each round because keying leaves the frame transparent;
            // otherwise a later round would pass on the alpha of the one before.
            frame.fill(QColor(0, 255, 0));
            QImage const source = frame;
            engine.apply(nullptr, &frame, source);
            // Green is keyed under every hue filter the UI thread sets below.
            if (qAlpha(frame.pixel(5, 5)) != 0)
                ++wrongAlpha;
            ++frames;
        }
    });
    // Makes at least 400 changes and goes on until 20 frames are done; the break below ends the
    // loop if the render thread does not get that far. The hue width runs from 0.1 to 0.16 around
    // green, and shrinking can only widen what is transparent.
    for (int i = 0; i < 400 || frames < 20; ++i) {
        settings->setHueFilter({1.0 / 3, 0.1 + (i % 7) * 0.01, 0.05, 0.05});
        settings->setShrinkCountours(i % 3);
        settings->setSpillReductionEnabled(i % 2 == 0);
        if (i > 100000)
            break;
    }
    stop = true;
    render.join();
    EXPECT_GE(frames.load(), 20);
    EXPECT_EQ(wrongAlpha.load(), 0);
}

} // namespace hsl_concurrency_test

VZ_USE_TEST_MAIN(core_application);
