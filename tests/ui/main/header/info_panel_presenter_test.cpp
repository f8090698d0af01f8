// The information panel's presenter: the texts it makes of the telemetry, the alert state it takes from the
// broadcast queue, the strip's visibility toggled by the alert button, and its end; against a view that records
// what it is asked, and against a real engine root whose telemetry is compared with what /proc says.

#include "core/core/core.h"
#include "core/facade/telemetry.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "libcore/telemetry/telemetry_info_capturer.h"
#include "ui/main/info_panel_presenter.h"

#include "tests/support/eventually.h"
#include "tests/support/process_cpu.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/main/header/header_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>
#include <unistd.h>

VZ_USE_TEST_MAIN(gui_application);

namespace header_tests {

using ui::main::InfoPanelPresenter;

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;
constexpr std::uint64_t GiB = 1024 * MiB;

core::facade::TelemetrySample sample(std::uint32_t fps, double cpu, std::uint64_t bytes)
{
    core::facade::TelemetrySample info;
    info.outputFps = fps;
    info.cpuLoad = cpu;
    info.memoryUsage = bytes;
    return info;
}

TEST(InfoPanelPresenterTexts, MemoryIsShownInTheLargestUnitItReachesWithTwoDigitHundredthsOfGigabytes)
{
    struct Case
    {
        std::uint64_t bytes;
        char const* text;
    };
    Case const cases[] = {
        {0, "0KB"},
        {1023, "0KB"},
        {MiB, "1024KB"},
        {MiB + 1, "1MB"},
        {512 * MiB, "512MB"},
        {GiB, "1024MB"},
        {GiB + 1, "1.00GB"},
        {GiB + GiB / 2, "1.50GB"},
        // The hundredths come to 5: two digits, never 1.5GB.
        {GiB + (GiB * 5 + 99) / 100, "1.05GB"},
        // Hundredths are cut, not rounded.
        {11 * GiB - 1, "10.99GB"},
    };
    RecordingView view;
    InfoPanelPresenter presenter(&view, nullptr);
    for (Case const& c : cases) {
        presenter.onTelemetrySampled(sample(30, 0.0, c.bytes));
        ASSERT_FALSE(view.infos.empty());
        EXPECT_EQ(view.infos.back().at(2), QString::fromLatin1(c.text)) << c.bytes;
    }
}

TEST(InfoPanelPresenterTexts, FrameRateIsAWholeNumberAndTheLoadAPercentCutToAWholeNumber)
{
    struct Case
    {
        std::uint32_t fps;
        double load;
        char const* fpsText;
        char const* cpuText;
    };
    Case const cases[] = {
        {30, 0.129, "30", "12"},
        {0, 0.0, "0", "0"},
        {60, 0.999, "60", "99"},
        {25, 1.0, "25", "100"},
    };
    RecordingView view;
    InfoPanelPresenter presenter(&view, nullptr);
    for (Case const& c : cases) {
        presenter.onTelemetrySampled(sample(c.fps, c.load, MiB));
        EXPECT_EQ(view.infos.back().at(0), QString::fromLatin1(c.fpsText)) << c.fps;
        EXPECT_EQ(view.infos.back().at(1), QString::fromLatin1(c.cpuText)) << c.load;
    }
}

TEST(InfoPanelPresenterClicks, EachClickTogglesTheStripAndReportsTheNewVisibility)
{
    RecordingView view;
    InfoPanelPresenter presenter(&view, nullptr);
    QSignalSpy reported(&presenter, &InfoPanelPresenter::changedInfoPanelVisibility);
    EXPECT_FALSE(presenter.isInfoPanelVisible());

    emit view.clicked();
    // The click reaches the presenter from the event loop, never inside the button's own handling.
    EXPECT_EQ(reported.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(presenter.isInfoPanelVisible());
    EXPECT_TRUE(view.panelShown);
    emit view.clicked();
    QCoreApplication::processEvents();
    EXPECT_FALSE(presenter.isInfoPanelVisible());
    EXPECT_FALSE(view.panelShown);
    EXPECT_EQ(reported.count(), 2);
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("show"), QStringLiteral("hide")}));

    emit view.hovered(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.isShownState());
    emit view.hovered(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isShownState());
}

TEST(InfoPanelPresenterEnd, AfterClearingNothingReachesTheViewAndAViewThatGoesFirstIsForgotten)
{
    RecordingView view;
    InfoPanelPresenter presenter(&view, nullptr);
    QSignalSpy reported(&presenter, &InfoPanelPresenter::changedInfoPanelVisibility);
    // A click already queued when the presenter is cleared finds nothing to toggle.
    emit view.clicked();
    presenter.clearBeforeDestroy();
    QCoreApplication::processEvents();
    emit view.clicked();
    QCoreApplication::processEvents();
    presenter.onTelemetrySampled(sample(30, 0.5, MiB));
    EXPECT_EQ(reported.count(), 0);
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_TRUE(view.infos.empty());
    presenter.clearBeforeDestroy();

    auto gone = std::make_unique<RecordingView>();
    InfoPanelPresenter second(gone.get(), nullptr);
    gone.reset();
    second.onTelemetrySampled(sample(30, 0.5, MiB));
    second.onInfoPanelViewClicked();
    EXPECT_FALSE(second.isInfoPanelVisible());
}

// The presenter on the engine root of the program, its telemetry on the real process.
class InfoPanelPresenterOnTheEngine : public ::testing::Test
{
protected:
    core::telemetry::TelemetryInfoCapturer* capturer() { return root.root->infoCapturer(); }

    test_support::FacadedRoot root;
    RecordingView view;
};

std::uint64_t statmResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

std::uint64_t bytesOf(QString const& text)
{
    if (text.endsWith(QLatin1String("GB")))
        return static_cast<std::uint64_t>(text.chopped(2).toDouble() * GiB);
    if (text.endsWith(QLatin1String("MB")))
        return text.chopped(2).toULongLong() * MiB;
    return text.chopped(2).toULongLong() * KiB;
}

TEST_F(InfoPanelPresenterOnTheEngine, FillsTheStripAtOnceAndSamplesEverySecondUntilCleared)
{
    InfoPanelPresenter presenter(&view, &root.facades);
    ASSERT_FALSE(view.infos.empty()) << "the strip is filled at construction";
    std::uint64_t const shown = bytesOf(view.infos.back().at(2));
    std::uint64_t const actual = statmResidentBytes();
    EXPECT_NEAR(double(shown), double(actual), 0.05 * double(actual)) << view.infos.back().at(2).toStdString();
    EXPECT_TRUE(capturer()->isCapturingActive());
    // With no broadcast the queue is empty: the alert is normal.
    EXPECT_EQ(view.state, 0);

    std::size_t const before = view.infos.size();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return view.infos.size() >= before + 2; }, 4000));
    EXPECT_GE(clock.elapsed(), 1500) << "samples come once a second";

    presenter.clearBeforeDestroy();
    EXPECT_FALSE(capturer()->isCapturingActive());
    std::size_t const cleared = view.infos.size();
    QTest::qWait(1300);
    EXPECT_EQ(view.infos.size(), cleared);
}

TEST_F(InfoPanelPresenterOnTheEngine, TheLoadOfABusyThreadMatchesWhatTheKernelCounted)
{
    long const ticksPerSecond = sysconf(_SC_CLK_TCK);
    long const processors = sysconf(_SC_NPROCESSORS_ONLN);
    // The kernel's count and the wall clock at every sample the presenter shows.
    struct Mark
    {
        long long ticks;
        qint64 ms;
        QString shown;
    };
    std::vector<Mark> marks;
    QElapsedTimer wall;
    wall.start();
    InfoPanelPresenter presenter(&view, &root.facades);
    QObject::connect(capturer(), &core::telemetry::TelemetryInfoCapturer::infoChanged, [&] {
        marks.push_back({test_support::cpuTicks("/proc/self/stat"), wall.elapsed(), view.infos.back().at(1)});
    });

    std::atomic<bool> stop{false};
    std::thread busy([&] {
        volatile unsigned long long spin = 0;
        while (!stop.load(std::memory_order_relaxed))
            spin = spin + 1;
    });
    // Two seconds of a busy thread: at least one whole sample falls inside them.
    bool const sampled = test_support::eventuallyRunningEvents([&] { return marks.size() >= 3; }, 4000);
    stop = true;
    busy.join();
    ASSERT_TRUE(sampled);

    for (std::size_t i = 1; i < marks.size(); ++i) {
        double const seconds = (marks[i].ms - marks[i - 1].ms) / 1000.0;
        double const percent =
            100.0 * double(marks[i].ticks - marks[i - 1].ticks) / double(ticksPerSecond) / seconds / double(processors);
        double const shown = marks[i].shown.toDouble();
        // A tick is 10 ms and the two clocks are read a moment apart.
        EXPECT_NEAR(shown, percent, 2.0 + 0.15 * percent) << "sample " << i;
        // The busy thread ran throughout (how much of a processor it got depends on what else the machine runs).
        EXPECT_GT(percent, 0.0) << "sample " << i;
    }
}

} // namespace header_tests
