// The time panel's view on a real engine root: the pages open and closed per scene as stored, the controls acting
// on the time object through the X server, the skin list, the time field and the object leaving its scene.
#include "libcore/misc/storage_location.h"
#include "libcore/video/object_controller.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/tools/clock/time_view_fixture.h"

#include <QByteArray>
#include <QDataStream>

#include <optional>

namespace time_panel_test {

namespace {

// What sqlite3 finds under "time_panel_presets_v2" below the interface's settings root, decoded.
std::optional<QMap<QString, QVariant>> storedRow()
{
    QString const hex = test_support::sqliteQuery(
        core::misc::settingsPath(),
        QStringLiteral("SELECT hex(v.data) FROM value v JOIN object p ON v.object_id = p.id JOIN object s ON "
                       "p.parent_id = s.id JOIN object u ON s.parent_id = u.id WHERE v.name = "
                       "'time_panel_presets_v2' AND p.field_name = 'property_widget_settings' AND s.field_name = "
                       "'settings/ui_settings' AND u.field_name = 'ui_root';"));
    if (hex.isEmpty() || hex.contains(QLatin1Char('\n')) || hex.startsWith(QLatin1Char('<')))
        return std::nullopt;
    QByteArray const bytes = QByteArray::fromHex(hex.toLatin1());
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok || value.userType() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

} // namespace

// A first opening shows the clock open and the others closed, and records all three as open, which the next opening
// shows; closing a page takes it out of the scene's list and opening it again puts it at the end. Another scene's
// entry is left alone.
TEST_F(TimeViewTest, ThePagesOpenPerSceneAsStored)
{
    QMap<QString, QVariant> other;
    other.insert(QStringLiteral("9999"), QStringList{QStringLiteral("timer")});
    interfaceSettings()->propertyWidgetSettings()->setTimePanelPresets(other);

    showPanel();
    EXPECT_TRUE(isOpen(view->clockPage()));
    EXPECT_FALSE(isOpen(view->stopwatchPage()));
    EXPECT_FALSE(isOpen(view->timerPage()));
    QStringList const all{"timer", "clock", "stopwatch"};
    EXPECT_EQ(storedPages(liveKey()), all);
    std::optional<QMap<QString, QVariant>> const row = storedRow();
    ASSERT_TRUE(row.has_value()) << "sqlite3 finds the stored map";
    EXPECT_EQ(row->value(liveKey()).toStringList(), all);
    EXPECT_EQ(row->value(QStringLiteral("9999")).toStringList(), QStringList{"timer"});

    dropPanel();
    showPanel();
    for (QWidget* const page : {static_cast<QWidget*>(view->clockPage()), static_cast<QWidget*>(view->stopwatchPage()),
                                static_cast<QWidget*>(view->timerPage())})
        EXPECT_TRUE(isOpen(page)) << page->objectName().toStdString();

    clickHeader(view->clockPage());
    EXPECT_FALSE(isOpen(view->clockPage()));
    EXPECT_EQ(storedPages(liveKey()), (QStringList{"timer", "stopwatch"}));
    clickHeader(view->clockPage());
    EXPECT_TRUE(isOpen(view->clockPage()));
    EXPECT_EQ(storedPages(liveKey()), (QStringList{"timer", "stopwatch", "clock"}));
    EXPECT_EQ(storedPages(QStringLiteral("9999")), QStringList{"timer"});
}

// The switches, the hour buttons, the seconds, the date list and the opacity act on the engine, and the controls
// show what the engine answers.
TEST_F(TimeViewTest, TheClockPageActsOnTheClock)
{
    showPanel();
    auto const clock = engineTime()->clock();
    ClockWidget* const page = view->clockPage();
    ASSERT_TRUE(clock->isDisabled());
    clickSwitch(page);
    EXPECT_FALSE(clock->isDisabled());
    EXPECT_TRUE(page->isActive());

    struct Row
    {
        char const* button;
        core::video::time::Period period;
        int shown;
    };
    for (Row const& row : {Row{"clock24Hours", core::video::time::Period::FullDay, ui::tools::clock::TwentyFourHour},
                           Row{"clock12Hours", core::video::time::Period::HalfDay, ui::tools::clock::TwelveHour}}) {
        SCOPED_TRACE(row.button);
        click(part<ui::controls::FlatButton>(page, row.button));
        EXPECT_EQ(clock->format().period, row.period);
        EXPECT_EQ(page->timeFormat(), row.shown);
    }
    bool const seconds = clock->format().showSeconds;
    click(part<ui::controls::CheckBox>(page, "clockSeconds"));
    EXPECT_EQ(clock->format().showSeconds, !seconds);
    EXPECT_EQ(page->secondsVisible(), !seconds);

    // Each row of the date list, picked in the open list.
    auto* const dates = part<ui::controls::ComboBox>(page, "clockDateFormat");
    ASSERT_NE(dates, nullptr);
    for (int row : {3, 1, 4, 2, 0}) {
        SCOPED_TRACE(row);
        click(dates);
        auto* const list = dates->findChild<ui::controls::ComboBoxView*>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return list->isVisible(); }));
        QRect const rect = list->visualRect(list->model()->index(row, 0));
        click(list->viewport(), rect.center());
        settle(200);
        EXPECT_EQ(int(clock->format().dateRole), row);
        EXPECT_EQ(int(page->dateFormat()), row);
        EXPECT_EQ(clock->format().showSeconds, !seconds) << "one field at a time";
    }

    // 50 typed into the opacity field: the same colour at half opacity.
    QColor const before = clock->color();
    auto* const opacity = part<ui::controls::NumberEdit>(page, "timeOpacityField");
    ASSERT_NE(opacity, nullptr);
    click(opacity->lineEdit());
    ASSERT_TRUE(test_support::pressKeys({"ctrl+a", "BackSpace", "BackSpace", "BackSpace"}));
    type(QStringLiteral("50"));
    ASSERT_TRUE(test_support::pressKeys({"Return"}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return std::abs(clock->color().alphaF() - 0.5) < 0.01; }));
    EXPECT_EQ(clock->color().rgb(), before.rgb());
    EXPECT_EQ(page->opacity(), 50);

    clickSwitch(page);
    EXPECT_TRUE(clock->isDisabled());
    EXPECT_FALSE(page->isActive());
}

// The counters' pages, in a fixture of their own so that each ctest entry stays short.
class TimeCounterViewTest : public TimeViewTest
{
};

// The timer set by typing counts from that time; its play button starts and stops it and says which it does; a
// reset goes back; a timer at 0 does not start.
TEST_F(TimeCounterViewTest, TheTimerPageSetsStartsAndResetsTheTimer)
{
    showPanel();
    clickHeader(view->timerPage());
    auto const timer = engineTime()->timer();
    TimerWidget* const page = view->timerPage();
    EXPECT_EQ(page->playToolTip(), "Start");
    auto* const field = page->timeField()->lineEdit();
    click(field, QPoint(int(30_dpx), field->height() / 2));
    field->setTextCursorPosition(0);
    type(QStringLiteral("000003"));
    EXPECT_EQ(page->timeField()->text(), "00:00:03");
    EXPECT_EQ(timer->time(), 3);

    click(part<ui::controls::FlatButton>(page, "counterPlayButton"));
    EXPECT_TRUE(timer->isStarted());
    EXPECT_TRUE(page->isStarted());
    EXPECT_EQ(page->playToolTip(), "Stop");
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return timer->time() < 3; }, 3000));
    EXPECT_EQ(page->timeField()->time(), timer->time()) << "the field follows the count";
    click(part<ui::controls::FlatButton>(page, "counterResetButton"));
    EXPECT_FALSE(timer->isStarted());
    EXPECT_EQ(timer->time(), 3);
    EXPECT_EQ(page->timeField()->text(), "00:00:03");
    EXPECT_EQ(page->playToolTip(), "Start");

    field->setTextCursorPosition(0);
    click(field, QPoint(int(30_dpx), field->height() / 2));
    field->setTextCursorPosition(0);
    type(QStringLiteral("000000"));
    EXPECT_EQ(timer->time(), 0);
    click(part<ui::controls::FlatButton>(page, "counterPlayButton"));
    EXPECT_FALSE(timer->isStarted()) << "a timer at 0 does not start";
    EXPECT_FALSE(page->isStarted());
}

// The stopwatch runs, stops where it is, and goes back to its set time on a reset.
TEST_F(TimeCounterViewTest, TheStopwatchPageRunsStopsAndResets)
{
    showPanel();
    clickHeader(view->stopwatchPage());
    auto const stopwatch = engineTime()->stopwatch();
    TimerWidget* const page = view->stopwatchPage();
    clickSwitch(page);
    EXPECT_FALSE(stopwatch->isDisabled());
    int const start = stopwatch->time();
    click(part<ui::controls::FlatButton>(page, "counterPlayButton"));
    ASSERT_TRUE(stopwatch->isStarted());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return stopwatch->time() > start; }, 3000));
    click(part<ui::controls::FlatButton>(page, "counterPlayButton"));
    EXPECT_FALSE(stopwatch->isStarted());
    EXPECT_FALSE(page->isStarted());
    int const stoppedAt = stopwatch->time();
    EXPECT_GT(stoppedAt, start);
    QTest::qWait(1100);
    EXPECT_EQ(stopwatch->time(), stoppedAt) << "stopped means stopped";
    click(part<ui::controls::FlatButton>(page, "counterResetButton"));
    EXPECT_EQ(stopwatch->time(), start);
    EXPECT_EQ(page->timeField()->time(), start);
}

// The skin button opens the seven skins with the current one marked; a click on another row sets it on the engine,
// closes the list and shows the new skin.
TEST_F(TimeViewTest, TheSkinListSetsTheSkin)
{
    showPanel();
    ClockWidget* const page = view->clockPage();
    auto* const button = part<ui::tools::clock::TimeStyle>(page, "timeSkinButton");
    ASSERT_NE(button, nullptr);
    QString const current = engineTime()->clock()->skin();
    EXPECT_EQ(button->currentStyle(), current);
    click(button);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return button->styleList() != nullptr; }));
    settle(300);
    QList<ui::tools::clock::StyleElement*> const rows =
        button->styleList()->findChildren<ui::tools::clock::StyleElement*>();
    ASSERT_EQ(rows.size(), 7);
    ui::tools::clock::StyleElement* other = nullptr;
    ui::tools::clock::StyleElement* marked = nullptr;
    for (ui::tools::clock::StyleElement* const row : rows) {
        if (row->skinId() == current)
            marked = row;
        else if (!other)
            other = row;
    }
    ASSERT_NE(other, nullptr);
    ASSERT_NE(marked, nullptr) << "the current skin is listed";
    EXPECT_NE(marked->backgroundColor(), other->backgroundColor()) << "the current skin's row is marked";
    QString const timerSkin = engineTime()->timer()->skin();
    QColor const rest = other->backgroundColor();
    test_support::moveCursorTo(other);
    settle(50);
    EXPECT_NE(other->backgroundColor(), rest) << "a row under the pointer takes the accent";
    EXPECT_EQ(other->backgroundColor(), marked->backgroundColor());
    click(other);
    EXPECT_EQ(engineTime()->clock()->skin(), other->skinId());
    EXPECT_EQ(button->currentStyle(), engineTime()->clock()->skin());
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return button->styleList() == nullptr; }))
        << "the list closes";
    EXPECT_EQ(engineTime()->timer()->skin(), timerSkin) << "the pick was the clock's alone";
}

// The field shows hours, minutes and seconds; what it cannot show is kept without changing its text; what the user
// types is told in seconds.
TEST_F(TimeCounterViewTest, TheTimeFieldShowsAndReadsSeconds)
{
    ui::tools::clock::EditTime field(ui::tools::clock::Down);
    struct Row
    {
        int seconds;
        char const* shown;
    };
    for (Row const& row : {Row{3725, "01:02:05"}, Row{359999, "99:59:59"}, Row{360000, "99:59:59"}, Row{0, "00:00:00"},
                           Row{90, "00:01:30"}}) {
        SCOPED_TRACE(row.seconds);
        field.setTime(row.seconds);
        EXPECT_EQ(field.text(), row.shown);
        EXPECT_EQ(field.time(), row.seconds);
    }

    showPanel();
    clickHeader(view->timerPage());
    QSignalSpy edits(view->timerPage()->timeField(), &ui::tools::clock::EditTime::edited);
    auto* const line = view->timerPage()->timeField()->lineEdit();
    click(line, QPoint(int(30_dpx), line->height() / 2));
    line->setTextCursorPosition(0);
    type(QStringLiteral("000130"));
    ASSERT_FALSE(edits.isEmpty());
    EXPECT_EQ(edits.last().at(0).toInt(), 90);
    EXPECT_EQ(engineTime()->timer()->time(), 90);
    type(QStringLiteral("x:"));
    EXPECT_EQ(view->timerPage()->timeField()->text(), "00:01:30") << "only digits go in";
}

// The object taken out of its scene while the panel is open: the panel empties, and clicks on what was shown
// change nothing and do not crash.
TEST_F(TimeViewTest, AnObjectLeavingItsSceneEmptiesThePanel)
{
    showPanel();
    ClockWidget* const page = view->clockPage();
    QWidget* const toggle = part<ui::controls::CheckBox>(page, "timePageSwitch");
    QPoint const where = toggle->mapToGlobal(toggle->rect().center());
    auto const time = engineTime();
    ASSERT_TRUE(objects().removeObject(timeId));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return view->isEmptied(); }));
    EXPECT_FALSE(page->isVisible());
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(
        {"mousemove", QString::number(where.x()), QString::number(where.y()), "click", "1"}));
    settle(100);
    EXPECT_TRUE(time->clock()->isDisabled());
    timeObject.reset();
}

} // namespace time_panel_test

namespace time_panel_test {

// The back button ends the object's editing and leaves the panel as it is.
TEST_F(TimeViewTest, TheBackButtonEndsTheEditing)
{
    ASSERT_TRUE(objects().editObject(timeId));
    ASSERT_NE(collection()->objectController()->mode(), core::video::ObjectController::NoObjectEditing);
    showPanel();
    click(view->findChild<QWidget*>(QStringLiteral("timeBackButton")));
    EXPECT_EQ(collection()->objectController()->mode(), core::video::ObjectController::NoObjectEditing);
    EXPECT_TRUE(view->isVisible()) << "the view does not close itself";
}

// The opacity shows the colour's alpha as the nearest whole percent, so that a value typed comes back as typed
// although the colour keeps its alpha in 16 bits; an invalid colour shows as opaque white.
TEST_F(TimeViewTest, TheOpacityShowsTheNearestPercent)
{
    showPanel();
    TimeWidget* const page = view->clockPage();
    for (int const percent : {15, 25, 30, 50, 99, 0, 100}) {
        SCOPED_TRACE(percent);
        QColor colour(10, 20, 30);
        colour.setAlphaF(percent / 100.0);
        page->setColor(colour);
        EXPECT_EQ(page->opacity(), percent);
    }
    page->setColor(QColor());
    EXPECT_EQ(page->opacity(), 100);
    EXPECT_EQ(page->color(), QColor(Qt::white));
}

// A change of language makes the date list anew and keeps the row it showed.
TEST_F(TimeViewTest, ALanguageChangeKeepsTheDateShown)
{
    showPanel();
    ClockWidget* const page = view->clockPage();
    page->setDateFormat(ui::tools::clock::MMDDYYYY);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(page, &change);
    settle();
    EXPECT_EQ(page->dateFormat(), ui::tools::clock::MMDDYYYY);
    EXPECT_EQ(part<ui::controls::ComboBox>(page, "clockDateFormat")->count(), 5);
}

} // namespace time_panel_test
