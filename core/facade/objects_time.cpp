/*
 * Gives access by object ID to the clock, timer and stopwatch inside a time object, to the skins
 * they can wear, and to the scene the time panel works on. Calls on a member go through
 * memberOf(), which finds the object anew and returns a Member that hides whether a clock or a
 * counter is behind it. Changes come back as one queued signal naming the object, the member and
 * the kind of change; the new value is not included, so listeners read it with the getters.
 */
#include "core/facade/objects.h"
#include "core/facade/objects_effects_p.h"
#include "core/facade/objects_time_p.h"

#include "core/core/core.h"
#include "core/facade/lookup_p.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/time/i_clock.h"
#include "libcore/video/time/i_counter.h"
#include "libcore/video/time/skin_list.h"
#include "libcore/video/time/time.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace core::facade {

namespace {

using core::video::IObjectItem;
using core::video::time::IClock;
using core::video::time::ICounter;

// Both the lookup and the naming in skinList() use this, which is how the one list per facade is
// found again.
QString const skinListName = QStringLiteral("vzTimeSkinList");

QSharedPointer<core::video::time::Time> timeOf(QSharedPointer<IObjectItem> const& object)
{
    auto* const item = dynamic_cast<core::video::TimeObjectItem*>(object.data());
    return item ? item->timeInterface() : nullptr;
}

// The member's engine object, kept alive by the returned owner of the time object while it is used.
struct Member
{
    QSharedPointer<core::video::time::Time> time;
    // At most one of the two pointers is set. The methods below test the clock first and otherwise
    // take the counter.
    IClock* clock = nullptr;
    ICounter* counter = nullptr;

    // Has to be tested before the methods below are used: with both pointers null they would
    // dereference the null counter.
    explicit operator bool() const { return clock || counter; }

    void enable(bool on) const
    {
        if (clock)
            on ? clock->enable() : clock->disable();
        else
            on ? counter->enable() : counter->disable();
    }
    bool isOn() const { return clock ? !clock->isDisabled() : !counter->isDisabled(); }
    QString skin() const { return clock ? clock->skin() : counter->skin(); }
    void setSkin(QString const& skin) const { clock ? clock->setSkin(skin) : counter->setSkin(skin); }
    QColor color() const { return clock ? clock->color() : counter->color(); }
    void setColor(QColor const& color) const { clock ? clock->setColor(color) : counter->setColor(color); }
};

Member memberOf(QSharedPointer<IObjectItem> const& object, TimeMember member)
{
    Member found;
    found.time = timeOf(object);
    // An unknown ID or an object of another kind leaves the Member empty, and it then tests false.
    if (!found.time)
        return found;
    // A value outside the three cases sets neither pointer, and so does an engine member that is
    // null.
    switch (member) {
    case TimeMember::Clock:
        found.clock = found.time->clock();
        break;
    case TimeMember::Timer:
        found.counter = found.time->timer();
        break;
    case TimeMember::Stopwatch:
        found.counter = found.time->stopwatch();
        break;
    }
    return found;
}

ClockFormat toFacade(core::video::time::Format const& format)
{
    ClockFormat made;
    // Any period other than FullDay reads as twelve-hour time.
    made.twentyFourHour = format.period == core::video::time::Period::FullDay;
    made.showSeconds = format.showSeconds;
    made.dateOrder = int(format.dateRole);
    return made;
}

// Sender is deduced from both the pointer and the signal, so the two must name the same class: a
// signal inherited from a base of Sender would not compile here. The signal must take no
// arguments.
template <typename Sender>
void connectChange(Objects& objects, int objectId, Sender* sender, void (Sender::*signal)(), TimeMember member,
                   TimeChange change)
{
    // Queued, and read where it arrives: the object may have left its scene by then.
    QObject::connect(
        sender, signal, &objects,
        [&objects, objectId, member, change] {
            if (detail::ObjectsAccess::find(objects, objectId))
                emit objects.timeMemberChanged(objectId, member, change);
        },
        Qt::QueuedConnection);
}

void reportChanges(Objects& objects, int objectId, IClock* clock)
{
    // Shown and hidden both report On, meaning that the on state changed; isTimeMemberOn() tells
    // which way.
    connectChange(objects, objectId, clock, &IClock::shown, TimeMember::Clock, TimeChange::On);
    connectChange(objects, objectId, clock, &IClock::hidden, TimeMember::Clock, TimeChange::On);
    connectChange(objects, objectId, clock, &IClock::skinChanged, TimeMember::Clock, TimeChange::Skin);
    connectChange(objects, objectId, clock, &IClock::colorChanged, TimeMember::Clock, TimeChange::Color);
    connectChange(objects, objectId, clock, &IClock::formatChanged, TimeMember::Clock, TimeChange::Format);
}

// Timer and stopwatch are both ICounter, so the sender's type cannot tell them apart and the
// member is passed along.
void reportChanges(Objects& objects, int objectId, ICounter* counter, TimeMember member)
{
    connectChange(objects, objectId, counter, &ICounter::shown, member, TimeChange::On);
    connectChange(objects, objectId, counter, &ICounter::hidden, member, TimeChange::On);
    connectChange(objects, objectId, counter, &ICounter::skinChanged, member, TimeChange::Skin);
    connectChange(objects, objectId, counter, &ICounter::colorChanged, member, TimeChange::Color);
    connectChange(objects, objectId, counter, &ICounter::timeChanged, member, TimeChange::Seconds);
    connectChange(objects, objectId, counter, &ICounter::started, member, TimeChange::Running);
    connectChange(objects, objectId, counter, &ICounter::stopped, member, TimeChange::Running);
}

core::video::time::SkinList* skinList(Objects const& objects)
{
    // timeSkins() and timeSkinThumbnail() are const, yet the first call has to add a child to the
    // facade.
    auto* const owner = const_cast<Objects*>(&objects);
    if (auto* const made = owner->findChild<core::video::time::SkinList*>(skinListName, Qt::FindDirectChildrenOnly))
        return made;
    // Made on first use: it starts drawing the missing thumbnails at once.
    auto* const list = new core::video::time::SkinList(owner);
    // Without the name the next lookup would miss this list, and another one would be made on each
    // call.
    list->setObjectName(skinListName);
    QObject::connect(list, &core::video::time::SkinList::thumbnailChanged, owner, &Objects::timeSkinThumbnailChanged);
    return list;
}

} // namespace

void detail::watchTime(Objects& objects, int objectId, QSharedPointer<IObjectItem> const& object,
                       core::video::box::ICollection* boxes)
{
    QSharedPointer<core::video::time::Time> const time = timeOf(object);
    if (!time)
        return;
    // Registration lets a listener receive timeMemberChanged over a queued connection, where Qt
    // has to copy the arguments by their type. Repeating it for each time object does no harm.
    qRegisterMetaType<core::facade::TimeMember>();
    qRegisterMetaType<core::facade::TimeChange>();
    // Each member is tested by itself, so a time object lacking one still reports the others.
    if (IClock* const clock = time->clock())
        reportChanges(objects, objectId, clock);
    if (ICounter* const timer = time->timer())
        reportChanges(objects, objectId, timer, TimeMember::Timer);
    if (ICounter* const stopwatch = time->stopwatch())
        reportChanges(objects, objectId, stopwatch, TimeMember::Stopwatch);
    // The scenes' lists, for the object leaving the one that holds it; told once.
    detail::watchLeaving(objects, objectId, object, boxes, &Objects::timeObjectRemoved);
}

// False covers both a member that is off and one that is not there.
bool Objects::isTimeMemberOn(int objectId, TimeMember member) const
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), member);
    return found && found.isOn();
}

bool Objects::setTimeMemberOn(int objectId, TimeMember member, bool on)
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), member);
    if (!found)
        return false;
    found.enable(on);
    return true;
}

QString Objects::timeMemberSkin(int objectId, TimeMember member) const
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), member);
    return found ? found.skin() : QString();
}

bool Objects::setTimeMemberSkin(int objectId, TimeMember member, QString const& skin)
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), member);
    // An empty name is refused. timeMemberSkin() gives one for a missing member, so that answer
    // cannot be written back as a skin.
    if (!found || skin.isEmpty())
        return false;
    found.setSkin(skin);
    return true;
}

QColor Objects::timeMemberColor(int objectId, TimeMember member) const
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), member);
    return found ? found.color() : QColor();
}

bool Objects::setTimeMemberColor(int objectId, TimeMember member, QColor const& color)
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), member);
    // Likewise refuses the invalid colour that timeMemberColor() returns for a missing member.
    if (!found || !color.isValid())
        return false;
    found.setColor(color);
    return true;
}

std::optional<ClockFormat> Objects::clockFormat(int objectId) const
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), TimeMember::Clock);
    if (!found.clock)
        return std::nullopt;
    return toFacade(found.clock->format());
}

bool Objects::setClockFormat(int objectId, ClockFormat const& format)
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), TimeMember::Clock);
    // The range is checked before the cast to DateRole: 0 to 4 pass, while 5 answers false and the
    // clock keeps its format.
    if (!found.clock || format.dateOrder < 0 || format.dateOrder > 4)
        return false;
    // The whole format is replaced. To change one part, such as the seconds, start from
    // clockFormat() and set the result back.
    core::video::time::Format made;
    made.period = format.twentyFourHour ? core::video::time::Period::FullDay : core::video::time::Period::HalfDay;
    made.showSeconds = format.showSeconds;
    made.dateRole = core::video::time::DateRole(format.dateOrder);
    found.clock->setFormat(made);
    return true;
}

int Objects::counterSeconds(int objectId, TimeMember member) const
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), member);
    // Zero is also the answer for a missing object and for TimeMember::Clock, where memberOf()
    // leaves the counter null.
    return found.counter ? found.counter->time() : 0;
}

bool Objects::setCounterSeconds(int objectId, TimeMember member, int seconds)
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), member);
    // Zero is accepted; negative seconds and the clock member are refused.
    if (!found.counter || seconds < 0)
        return false;
    found.counter->setTime(seconds);
    return true;
}

bool Objects::isCounterRunning(int objectId, TimeMember member) const
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), member);
    return found.counter && found.counter->isStarted();
}

// True tells that the counter was found and told to start or stop, whatever it was doing before.
bool Objects::setCounterRunning(int objectId, TimeMember member, bool running)
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), member);
    if (!found.counter)
        return false;
    running ? found.counter->start() : found.counter->stop();
    return true;
}

bool Objects::resetCounter(int objectId, TimeMember member)
{
    Member const found = memberOf(detail::ObjectsAccess::find(*this, objectId), member);
    if (!found.counter)
        return false;
    found.counter->reset();
    return true;
}

QStringList Objects::timeSkins() const
{
    return skinList(*this)->skins();
}

// Creates the list if this is the first skin call. A thumbnail that changes later is announced by
// timeSkinThumbnailChanged, after which it can be asked for again.
QImage Objects::timeSkinThumbnail(QString const& skin) const
{
    return skinList(*this)->thumbnail(skin);
}

int Objects::timePanelScene() const
{
    core::video::box::ICollection* const boxes = detail::collectionOf(detail::ObjectsAccess::root(*this));
    if (!boxes)
        return -1;
    core::video::ObjectController const* const controller = boxes->objectController();
    // Both the controller and the selection may be missing; either case leads to the live scene
    // below.
    core::video::box::IBox const* const selected = controller ? controller->selectedBox() : nullptr;
    // The global scene is chosen only while the selected one is in Global mode and a global scene
    // exists. With a global scene of ID 7 the answer is then 7, otherwise the live scene's ID.
    if (selected && selected->pipMode() == core::video::pip::Global)
        if (core::video::box::IBox const* const global = boxes->globalBox())
            return global->id();
    return boxes->liveBoxID();
}

void Objects::stopEditingObject()
{
    core::video::box::ICollection* const boxes = detail::collectionOf(detail::ObjectsAccess::root(*this));
    // Does nothing without a collection or a controller, so it can be called when no object is
    // being edited.
    if (core::video::ObjectController* const controller = boxes ? boxes->objectController() : nullptr)
        controller->stopEdit();
}

} // namespace core::facade
