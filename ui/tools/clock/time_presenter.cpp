/*
 * Carries the state of a time object's clock, timer and stopwatch between the objects facade and a
 * view. Construction sends the view its initial state; after that, facade reports lead to push(),
 * which reads the present value and hands it to the view. Requests from the view go the other way,
 * into the facade, and do not update the view themselves. An object id of 0 means the object is
 * gone and turns requests that concern it into no-ops.
 */
#include "ui/tools/clock/time_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/objects.h"

#include <QObject>

#include <optional>

namespace ui::tools::clock {

namespace {

using core::facade::TimeChange;
using core::facade::TimeMember;

// Empty for a value outside the three types, which target() turns into a refusal.
std::optional<TimeMember> memberOf(TimeType const& type)
{
    switch (type) {
    case Clock:
        return TimeMember::Clock;
    case Timer:
        return TimeMember::Timer;
    case Stopwatch:
        return TimeMember::Stopwatch;
    }
    return std::nullopt;
}

TimeType typeOf(TimeMember member)
{
    switch (member) {
    case TimeMember::Clock:
        return Clock;
    case TimeMember::Timer:
        return Timer;
    case TimeMember::Stopwatch:
        break;
    }
    return Stopwatch;
}

} // namespace

class TimePresenter::Impl : public QObject
{
public:
    Impl(ITimeView* view, core::facade::Facades* core, int objectId)
        : view(view), objects(core ? &core->objects() : nullptr), objectId(objects ? objectId : 0)
    {}

    // Runs within the presenter's constructor, so the view gets these calls before its owner can
    // hold the finished presenter.
    void start()
    {
        if (!objects) {
            view->init(-1);
            return;
        }
        view->init(objects->timePanelScene());
        connect(objects, &core::facade::Objects::timeMemberChanged, this,
                [this](int id, TimeMember member, TimeChange change) {
                    // Without the second test, a report with id 0 would match once objectId has
                    // been set to 0.
                    if (id == objectId && objectId > 0)
                        push(typeOf(member), change);
                });
        connect(objects, &core::facade::Objects::timeSkinThumbnailChanged, this, [this] {
            // The lambda does not look at which skin the thumbnail belongs to, so the skins of the
            // three members are sent again.
            if (objectId > 0)
                for (TimeType const type : {Timer, Clock, Stopwatch})
                    push(type, TimeChange::Skin);
        });
        connect(objects, &core::facade::Objects::timeObjectRemoved, this, [this](int id) {
            if (id != objectId || objectId <= 0)
                return;
            // Zeroed before the view is told, so a request the view makes in response finds no
            // object.
            objectId = 0;
            view->objectRemoved();
        });
        // The object may be gone before the presenter is made; the view hears of it as of a later
        // removal, and no state is sent.
        if (!objects->object(objectId)) {
            objectId = 0;
            view->objectRemoved();
            return;
        }
        // The timer, the clock, then the stopwatch, each whole.
        for (TimeChange const change :
             {TimeChange::On, TimeChange::Seconds, TimeChange::Running, TimeChange::Skin, TimeChange::Color})
            push(Timer, change);
        for (TimeChange const change : {TimeChange::On, TimeChange::Color, TimeChange::Format, TimeChange::Skin})
            push(Clock, change);
        for (TimeChange const change :
             {TimeChange::On, TimeChange::Seconds, TimeChange::Running, TimeChange::Skin, TimeChange::Color})
            push(Stopwatch, change);
    }

    // Expects one of the three known types, as the result of memberOf() is dereferenced unchecked,
    // and a non-null facade; start() calls it, directly or through its connections, past the null
    // test.
    void push(TimeType type, TimeChange change)
    {
        TimeMember const member = *memberOf(type);
        bool const counter = type != Clock;
        switch (change) {
        case TimeChange::On:
            view->setActive(type, objects->isTimeMemberOn(objectId, member));
            return;
        case TimeChange::Skin: {
            QString const skin = objects->timeMemberSkin(objectId, member);
            view->setStyle(type, skin, objects->timeSkinThumbnail(skin));
            return;
        }
        case TimeChange::Color:
            view->setColor(type, objects->timeMemberColor(objectId, member));
            return;
        case TimeChange::Format:
            if (std::optional<core::facade::ClockFormat> const format = objects->clockFormat(objectId)) {
                // The stored number is cast straight to DateRole and changeClockDateFormat() casts
                // it back, so renumbering the enumerators would change what stored formats mean.
                view->setDateFormat(DateRole(format->dateOrder));
                view->setTimeFormat(format->twentyFourHour ? TwentyFourHour : TwelveHour);
                view->setSecondsVisible(format->showSeconds);
            }
            return;
        case TimeChange::Seconds:
            if (counter)
                view->setSeconds(type, objects->counterSeconds(objectId, member));
            return;
        case TimeChange::Running:
            if (counter)
                view->setState(type, objects->isCounterRunning(objectId, member));
            return;
        }
    }

    // The facade to act on and the member of the type; nothing once the object is gone or for an unknown type.
    core::facade::Objects* target(TimeType const& type, TimeMember* member) const
    {
        std::optional<TimeMember> const found = memberOf(type);
        if (!objects || objectId <= 0 || !found)
            return nullptr;
        *member = *found;
        return objects;
    }

    // Reads the whole format, lets the function alter one field and writes the whole back: hiding
    // the seconds keeps the date order and the 12 or 24 hour choice. A plain function pointer is
    // enough, as the value travels as an argument and the lambdas capture nothing.
    void changeFormat(void (*change)(core::facade::ClockFormat&, int), int value)
    {
        if (!objects || objectId <= 0)
            return;
        std::optional<core::facade::ClockFormat> format = objects->clockFormat(objectId);
        if (!format)
            return;
        change(*format, value);
        objects->setClockFormat(objectId, *format);
    }

    ITimeView* const view;
    core::facade::Objects* const objects;
    int objectId;
};

TimePresenter::TimePresenter(ITimeView* view, core::facade::Facades* core, int objectId)
    : d(std::make_unique<Impl>(view, core, objectId))
{
    d->start();
}

TimePresenter::~TimePresenter() = default;

void TimePresenter::stopEdit()
{
    // Tests for the facade but not for the object, so editing can still be ended after the object
    // was removed.
    if (d->objects)
        d->objects->stopEditingObject();
}

void TimePresenter::changeVisible(TimeType const& type, bool visible)
{
    // Left unset: target() fills it whenever it returns a facade, and it is read in that case
    // alone.
    TimeMember member;
    if (core::facade::Objects* const objects = d->target(type, &member))
        objects->setTimeMemberOn(d->objectId, member, visible);
}

void TimePresenter::requestStyleChoice(TimeType const& type)
{
    TimeMember member;
    core::facade::Objects* const objects = d->target(type, &member);
    if (!objects)
        return;
    // Keyed by id, so the view gets the skins sorted by id, not in the facade's order;
    // styleChosen() takes such an id.
    QMap<QString, QImage> skins;
    for (QString const& skin : objects->timeSkins())
        skins.insert(skin, objects->timeSkinThumbnail(skin));
    d->view->activatedStyleChoice(type, skins);
}

void TimePresenter::styleChosen(TimeType const& type, QString const& skinId)
{
    TimeMember member;
    if (core::facade::Objects* const objects = d->target(type, &member))
        objects->setTimeMemberSkin(d->objectId, member, skinId);
}

void TimePresenter::changeColor(TimeType const& type, QColor const& color)
{
    TimeMember member;
    if (core::facade::Objects* const objects = d->target(type, &member))
        objects->setTimeMemberColor(d->objectId, member, color);
}

void TimePresenter::changeTimerSeconds(TimeType const& type, int seconds)
{
    TimeMember member;
    if (core::facade::Objects* const objects = d->target(type, &member); objects && type != Clock)
        objects->setCounterSeconds(d->objectId, member, seconds);
}

void TimePresenter::changeTimerState(TimeType const& type)
{
    TimeMember member;
    // The toggle starts from the facade's own running state, not from what the view shows.
    if (core::facade::Objects* const objects = d->target(type, &member); objects && type != Clock)
        objects->setCounterRunning(d->objectId, member, !objects->isCounterRunning(d->objectId, member));
}

void TimePresenter::resetTimerState(TimeType const& type)
{
    TimeMember member;
    if (core::facade::Objects* const objects = d->target(type, &member); objects && type != Clock)
        objects->resetCounter(d->objectId, member);
}

void TimePresenter::changeClockDateFormat(DateRole const& role)
{
    d->changeFormat([](core::facade::ClockFormat& format, int value) { format.dateOrder = value; }, int(role));
}

void TimePresenter::changeClockTimeFormat(Period const& period)
{
    // Filtered here because the comparison with 1 below would turn an unknown value, say 7, into
    // the 12-hour form.
    if (period != TwelveHour && period != TwentyFourHour)
        return;
    d->changeFormat([](core::facade::ClockFormat& format, int value) { format.twentyFourHour = value == 1; },
                    int(period));
}

void TimePresenter::changeClockSecondsVisible(bool visible)
{
    d->changeFormat([](core::facade::ClockFormat& format, int value) { format.showSeconds = value != 0; },
                    visible ? 1 : 0);
}

} // namespace ui::tools::clock
