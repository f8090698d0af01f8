// The time panel's presenter on a real engine root through the Objects facade, driving a view that writes down what
// it is told: what it pushes at start and after each engine report, and which engine state each action leaves.
#include "tests/ui/tools/clock/time_fixture.h"
#include "ui/tools/clock/time_presenter.h"

#include <QStringList>

#include <memory>

namespace time_panel_test {

using ui::tools::clock::DateRole;
using ui::tools::clock::ITimeView;
using ui::tools::clock::Period;
using ui::tools::clock::TimePresenter;
using ui::tools::clock::TimeType;

// Each call as one line: the operation, the page ("clock", "timer", "stopwatch") and the value.
class RecordingView : public ITimeView
{
public:
    static QString page(TimeType const& type)
    {
        switch (type) {
        case ui::tools::clock::Clock:
            return QStringLiteral("clock");
        case ui::tools::clock::Timer:
            return QStringLiteral("timer");
        case ui::tools::clock::Stopwatch:
            return QStringLiteral("stopwatch");
        }
        return QStringLiteral("?");
    }

    void init(int boxId) override { calls << QStringLiteral("init %1").arg(boxId); }
    void setActive(TimeType const& type, bool active) override
    {
        calls << QStringLiteral("active %1 %2").arg(page(type)).arg(active);
    }
    void activatedStyleChoice(TimeType const& type, QMap<QString, QImage> const& skins) override
    {
        calls << QStringLiteral("choice %1 %2").arg(page(type)).arg(skins.size());
        offered = skins;
    }
    void setStyle(TimeType const& type, QString const& skinId, QImage const& thumbnail) override
    {
        calls << QStringLiteral("style %1 %2 %3").arg(page(type), skinId).arg(thumbnail.isNull() ? "null" : "image");
    }
    void setColor(TimeType const& type, QColor const& color) override
    {
        calls << QStringLiteral("color %1 %2").arg(page(type), color.name(QColor::HexArgb));
    }
    void setDateFormat(DateRole const& role) override { calls << QStringLiteral("date %1").arg(int(role)); }
    void setTimeFormat(Period const& period) override { calls << QStringLiteral("period %1").arg(int(period)); }
    void setSecondsVisible(bool visible) override { calls << QStringLiteral("seconds %1").arg(visible); }
    void setSeconds(TimeType const& type, int seconds) override
    {
        calls << QStringLiteral("time %1 %2").arg(page(type)).arg(seconds);
    }
    void setState(TimeType const& type, bool started) override
    {
        calls << QStringLiteral("state %1 %2").arg(page(type)).arg(started);
    }
    void objectRemoved() override { calls << QStringLiteral("removed"); }

    // The operations with their page, without the values: "style clock", "date".
    QStringList operations() const
    {
        QStringList made;
        for (QString const& call : calls) {
            QString const second = call.section(QLatin1Char(' '), 1, 1);
            bool const paged = second == "clock" || second == "timer" || second == "stopwatch";
            made << (paged ? call.section(QLatin1Char(' '), 0, 1) : call.section(QLatin1Char(' '), 0, 0));
        }
        return made;
    }

    QStringList calls;
    QMap<QString, QImage> offered;
};

class TimePresenterTest : public TimePanelTest
{
protected:
    void make() { presenter = std::make_unique<TimePresenter>(&view, core(), timeId); }
    void dropPanel() override { presenter.reset(); }

    bool told(QString const& call)
    {
        return test_support::eventuallyRunningEvents([&] { return view.calls.contains(call); }, 5000);
    }

    RecordingView view;
    std::unique_ptr<TimePresenter> presenter;
};

// At start the view is built first (keyed by the live scene), then given the timer's, the clock's and the
// stopwatch's state, each whole, in that order.
TEST_F(TimePresenterTest, TheStartPushesTheWholeStateInOrder)
{
    make();
    QStringList const expected = {
        "init",
        "active timer",
        "time timer",
        "state timer",
        "style timer",
        "color timer",
        "active clock",
        "color clock",
        "date",
        "period",
        "seconds",
        "style clock",
        "active stopwatch",
        "time stopwatch",
        "state stopwatch",
        "style stopwatch",
        "color stopwatch",
    };
    ASSERT_FALSE(view.calls.isEmpty());
    EXPECT_EQ(view.calls.first(), "init " + QString::number(collection()->liveBoxID()));
    EXPECT_EQ(view.operations().mid(0, expected.size()), expected);
    EXPECT_TRUE(view.calls.contains("active clock 0")) << "a new time object has its clock off";
}

// The actions reach the engine, and the view hears of them only from the engine's report.
TEST_F(TimePresenterTest, ActionsChangeTheEngineAndComeBackThroughItsReports)
{
    make();
    auto const time = engineTime();
    ASSERT_TRUE(time);
    view.calls.clear();

    presenter->changeVisible(ui::tools::clock::Clock, true);
    EXPECT_FALSE(view.calls.contains("active clock 1")) << "not on the action itself";
    EXPECT_FALSE(time->clock()->isDisabled());
    EXPECT_TRUE(told("active clock 1"));

    QColor const half(200, 20, 20, 128);
    presenter->changeColor(ui::tools::clock::Timer, half);
    EXPECT_EQ(time->timer()->color(), half);
    EXPECT_TRUE(told("color timer " + half.name(QColor::HexArgb)));

    presenter->changeTimerSeconds(ui::tools::clock::Timer, 90);
    EXPECT_EQ(time->timer()->time(), 90);
    EXPECT_TRUE(told("time timer 90"));

    // The play button toggles on the engine's state: a running stopwatch stops.
    presenter->changeTimerState(ui::tools::clock::Stopwatch);
    EXPECT_TRUE(told("state stopwatch 1"));
    presenter->changeTimerState(ui::tools::clock::Stopwatch);
    EXPECT_TRUE(told("state stopwatch 0"));
    EXPECT_FALSE(time->stopwatch()->isStarted());

    // A reset goes back to the time last set.
    presenter->changeTimerState(ui::tools::clock::Timer);
    EXPECT_TRUE(told("state timer 1"));
    presenter->resetTimerState(ui::tools::clock::Timer);
    EXPECT_TRUE(told("state timer 0"));
    EXPECT_EQ(time->timer()->time(), 90);
}

// A timer at 0 does not start, and the view stays stopped; the clock has no counter to drive.
TEST_F(TimePresenterTest, WhatTheEngineDeclinesLeavesTheViewAsItWas)
{
    make();
    auto const time = engineTime();
    ASSERT_TRUE(time);
    presenter->changeTimerSeconds(ui::tools::clock::Timer, 0);
    settle();
    view.calls.clear();
    presenter->changeTimerState(ui::tools::clock::Timer);
    settle(100);
    EXPECT_FALSE(time->timer()->isStarted());
    EXPECT_FALSE(view.calls.contains("state timer 1"));

    int const stopwatchTime = time->stopwatch()->time();
    for (TimeType const type : {ui::tools::clock::Clock, TimeType(7)}) {
        presenter->changeTimerSeconds(type, 33);
        presenter->changeTimerState(type);
        presenter->resetTimerState(type);
    }
    presenter->changeVisible(TimeType(7), true);
    settle();
    EXPECT_EQ(time->stopwatch()->time(), stopwatchTime);
    EXPECT_TRUE(time->clock()->isDisabled()) << "an unknown type switches nothing on";
    for (QString const& call : view.calls)
        EXPECT_FALSE(call.startsWith("time clock") || call.startsWith("state clock")) << call.toStdString();
}

// Each format choice changes only its own field of the clock's format.
TEST_F(TimePresenterTest, EachFormatChoiceChangesOneField)
{
    make();
    auto const clock = engineTime()->clock();
    core::video::time::Format start = clock->format();
    start.showSeconds = true;
    start.period = core::video::time::Period::HalfDay;
    start.dateRole = core::video::time::DateRole::MMDDYY;
    clock->setFormat(start);
    settle();
    struct Row
    {
        char const* name;
        std::function<void()> choose;
        core::video::time::Format expected;
        QString told;
    };
    core::video::time::Format dated = start;
    dated.dateRole = core::video::time::DateRole::DDMMYYYY;
    core::video::time::Format full = dated;
    full.period = core::video::time::Period::FullDay;
    core::video::time::Format bare = full;
    bare.showSeconds = false;
    Row const rows[] = {
        {"date", [&] { presenter->changeClockDateFormat(ui::tools::clock::DDMMYYYY); }, dated, "date 3"},
        {"period", [&] { presenter->changeClockTimeFormat(ui::tools::clock::TwentyFourHour); }, full, "period 1"},
        {"seconds", [&] { presenter->changeClockSecondsVisible(false); }, bare, "seconds 0"},
        {"unknown period", [&] { presenter->changeClockTimeFormat(Period(5)); }, bare, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        view.calls.clear();
        row.choose();
        EXPECT_EQ(clock->format(), row.expected);
        if (row.told.isEmpty()) {
            settle(50);
            EXPECT_TRUE(view.calls.isEmpty()) << "nothing was written";
        } else {
            EXPECT_TRUE(told(row.told));
        }
    }
}

// The skin list offers every skin with its picture; a pick reaches the engine and comes back as the page's skin,
// and each picture that becomes ready reaches all three pages.
TEST_F(TimePresenterTest, TheSkinsAreOfferedAndAPickComesBack)
{
    make();
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            return view.calls.contains("style clock " + engineTime()->clock()->skin() + " image") &&
                   view.calls.contains("style timer " + engineTime()->timer()->skin() + " image") &&
                   view.calls.contains("style stopwatch " + engineTime()->stopwatch()->skin() + " image");
        },
        20000))
        << "the pictures reach all three pages once drawn";
    presenter->requestStyleChoice(ui::tools::clock::Stopwatch);
    ASSERT_TRUE(view.calls.contains("choice stopwatch 7"));
    QStringList skins = objects().timeSkins();
    skins.sort();
    EXPECT_EQ(view.offered.keys(), skins);
    QString picked;
    for (auto it = view.offered.cbegin(); it != view.offered.cend(); ++it) {
        EXPECT_FALSE(it.value().isNull()) << it.key().toStdString();
        if (it.key() != engineTime()->stopwatch()->skin())
            picked = it.key();
    }
    presenter->styleChosen(ui::tools::clock::Stopwatch, picked);
    EXPECT_EQ(engineTime()->stopwatch()->skin(), picked);
    EXPECT_TRUE(told("style stopwatch " + picked + " image"));
}

// The object taken out of its scene: the view is told once, and later actions and reports reach nothing.
TEST_F(TimePresenterTest, AnObjectLeavingItsSceneEmptiesThePanel)
{
    make();
    ASSERT_TRUE(objects().removeObject(timeId));
    ASSERT_TRUE(told("removed"));
    view.calls.clear();
    presenter->changeVisible(ui::tools::clock::Clock, true);
    presenter->changeTimerState(ui::tools::clock::Stopwatch);
    presenter->requestStyleChoice(ui::tools::clock::Clock);
    presenter->changeClockSecondsVisible(true);
    presenter->stopEdit();
    settle(50);
    EXPECT_TRUE(view.calls.isEmpty()) << view.calls.join(", ").toStdString();
    timeObject.reset();
}

// Without facades the view is built and told nothing more; an ID that names no time object empties it at once.
TEST_F(TimePresenterTest, NoFacadesOrNoObjectDriveNothing)
{
    {
        RecordingView alone;
        TimePresenter without(&alone, nullptr, timeId);
        without.changeVisible(ui::tools::clock::Clock, true);
        without.requestStyleChoice(ui::tools::clock::Clock);
        without.stopEdit();
        EXPECT_EQ(alone.calls, QStringList{"init -1"});
    }
    RecordingView stray;
    TimePresenter unknown(&stray, core(), 987654);
    EXPECT_EQ(stray.calls, (QStringList{"init " + QString::number(collection()->liveBoxID()), "removed"}));
    EXPECT_TRUE(engineTime()->clock()->isDisabled());
}

} // namespace time_panel_test
