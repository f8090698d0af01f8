// The sync offset over a real synthetic camera, with a throttle timer the test runs out itself: a drag stores its
// first value at once, then at most one per timer run, then its last; going away stores a pending value; a stored
// delay off the 10 ms steps is shown and then cut to the step below; a delay changed elsewhere is shown while idle
// and ignored while throttling.

#include "tests/ui/dialogs/camera_settings/camera_settings_fixture.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/slider.h"
#include "ui/dialogs/sync_offset_controller.h"

#include <QEvent>
#include <QSignalSpy>

namespace camera_settings_test {

using ui::dialogs6::SyncOffsetController;

// Runs out when the test says so; notes the intervals it was started with.
class ManualThrottle : public ui::dialogs6::ThrottleTimer
{
public:
    explicit ManualThrottle(std::vector<int>* starts) : m_starts(starts) {}
    void start(int milliseconds) override
    {
        m_active = true;
        m_starts->push_back(milliseconds);
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void runOut()
    {
        if (!m_active)
            return;
        m_active = false;
        timedOut();
    }

private:
    std::vector<int>* const m_starts;
    bool m_active = false;
};

class SyncOffsetTest : public CameraSettingsTest
{
protected:
    void SetUp() override
    {
        CameraSettingsTest::SetUp();
        addCamera(kName, {format(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}})});
        ASSERT_TRUE(openCamera(kName));
        // The store outlives each test of the program.
        cameras().setDelayMs(kName, 0);
    }

    std::unique_ptr<SyncOffsetController> make()
    {
        auto timer = std::make_unique<ManualThrottle>(&starts);
        throttle = timer.get();
        return std::make_unique<SyncOffsetController>(&cameras(), kName, std::move(timer));
    }

    // The values the camera was given, in order.
    std::vector<std::int64_t> stores() const
    {
        std::vector<std::int64_t> values;
        for (QList<QVariant> const& call : *delays)
            values.push_back(call.at(1).toLongLong());
        return values;
    }

    static ui::controls::Slider* slider(QWidget& control)
    {
        return part<ui::controls::Slider>(control, "syncOffsetSlider");
    }
    static QString shown(QWidget& control) { return part<ui::controls::LineEdit>(control, "syncOffsetValue")->text(); }

    void watchStores()
    {
        delays = std::make_unique<QList<QList<QVariant>>>();
        QObject::connect(&cameras(), &core::facade::Cameras::delayChanged, &guard, [this](QString const& camera) {
            delays->push_back({camera, QVariant::fromValue<qlonglong>(cameras().delayMs(camera))});
        });
    }

    QString const kName = QStringLiteral("Offset Camera");
    std::vector<int> starts;
    ManualThrottle* throttle = nullptr;
    QObject guard;
    std::unique_ptr<QList<QList<QVariant>>> delays;
};

// 0 to 500 ms in steps: the first step at once, one value per 600 ms run of the timer, and 500 at the end.
TEST_F(SyncOffsetTest, ADragStoresItsFirstValueAtOnceThenOneAPeriodThenItsLast)
{
    auto control = make();
    watchStores();
    EXPECT_EQ(shown(*control), QStringLiteral("0 ms"));
    EXPECT_EQ(slider(*control)->maximum(), 200);
    for (int step = 1; step <= 50; ++step) {
        slider(*control)->setValue(step);
        if (step == 20 || step == 35)
            throttle->runOut();
    }
    EXPECT_EQ(shown(*control), QStringLiteral("500 ms"));
    EXPECT_EQ(stores(), (std::vector<std::int64_t>{10, 200, 350}));
    throttle->runOut();
    EXPECT_EQ(stores(), (std::vector<std::int64_t>{10, 200, 350, 500}));
    EXPECT_EQ(cameras().delayMs(kName), 500);
    for (int const interval : starts)
        EXPECT_EQ(interval, 600);
    // A run with nothing pending stores nothing.
    throttle->runOut();
    EXPECT_EQ(stores().size(), 4u);
}

// Gone within the period of the last move: the pending value is stored all the same.
TEST_F(SyncOffsetTest, GoingAwayStoresThePendingValue)
{
    auto control = make();
    watchStores();
    slider(*control)->setValue(3);
    slider(*control)->setValue(7);
    slider(*control)->setValue(12);
    EXPECT_EQ(stores(), std::vector<std::int64_t>{30});
    control.reset();
    EXPECT_EQ(stores(), (std::vector<std::int64_t>{30, 120}));
    EXPECT_EQ(cameras().delayMs(kName), 120);
}

// A stored 15 ms is shown, then cut to the step below, which is stored.
TEST_F(SyncOffsetTest, ADelayOffTheStepsIsCutToTheStepBelow)
{
    cameras().setDelayMs(kName, 15);
    watchStores();
    auto control = make();
    EXPECT_EQ(stores(), std::vector<std::int64_t>{10});
    EXPECT_EQ(shown(*control), QStringLiteral("10 ms"));
    EXPECT_EQ(slider(*control)->value(), 1);
}

// Changed elsewhere: shown while idle, ignored while a drag is throttled.
TEST_F(SyncOffsetTest, ADelayChangedElsewhereIsShownOnlyWhileIdle)
{
    auto control = make();
    cameras().setDelayMs(kName, 800);
    EXPECT_EQ(shown(*control), QStringLiteral("800 ms"));
    EXPECT_EQ(slider(*control)->value(), 80);

    slider(*control)->setValue(90);
    slider(*control)->setValue(95);
    ASSERT_TRUE(throttle->isActive());
    cameras().setDelayMs(kName, 300);
    EXPECT_EQ(shown(*control), QStringLiteral("950 ms"));
    throttle->runOut();
    EXPECT_EQ(cameras().delayMs(kName), 950);
}

// The program's own timer: the pending value of a drag is stored when the period ends, not before.
TEST_F(SyncOffsetTest, TheProgramsTimerStoresThePendingValueAfterThePeriod)
{
    SyncOffsetController control(&cameras(), kName);
    slider(control)->setValue(5);
    EXPECT_EQ(cameras().delayMs(kName), 50);
    slider(control)->setValue(9);
    EXPECT_EQ(cameras().delayMs(kName), 50) << "held back within the period";
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return cameras().delayMs(kName) == 90; }, 5000));
}

// Without the camera, or without the facade, the control shows 0 ms; a language change sets its texts again.
TEST_F(SyncOffsetTest, ACameraThatIsNotOpenShowsNoDelay)
{
    SyncOffsetController missing(&cameras(), QStringLiteral("No Such Camera"));
    EXPECT_EQ(shown(missing), QStringLiteral("0 ms"));
    SyncOffsetController alone(nullptr, kName);
    EXPECT_EQ(shown(alone), QStringLiteral("0 ms"));
    slider(alone)->setValue(40);
    EXPECT_EQ(shown(alone), QStringLiteral("400 ms"));
    EXPECT_EQ(cameras().delayMs(kName), 0);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&alone, &change);
    EXPECT_EQ(shown(alone), QStringLiteral("400 ms"));
}

} // namespace camera_settings_test
