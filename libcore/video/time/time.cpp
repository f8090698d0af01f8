/*
 * Joins a clock, a timer and a stopwatch into one overlay by passing each call on to the three.
 * They are held by value in Impl and share the overlay clock given to the constructor. In the
 * settings they are separate objects, which this one reaches through three stored ids: loading
 * follows the ids, and saving writes the members first and the links to them afterwards.
 */
#include "libcore/video/time/time.h"

#include "libcore/video/time/clock.h"
#include "libcore/video/time/stopwatch.h"
#include "libcore/video/time/timer.h"

namespace core::video::time {

namespace {

// Renaming one of these keys would cut the link to members already stored.
QString const clockField = QStringLiteral("clock");
QString const timerField = QStringLiteral("timer");
QString const stopwatchField = QStringLiteral("stopwatch");

} // namespace

// Members are made in this order and destroyed in the reverse one.
struct Time::Impl
{
    explicit Impl(std::shared_ptr<IOverlayClock> const& overlayClock)
        : clock(overlayClock), timer(overlayClock), stopwatch(overlayClock)
    {}

    Clock clock;
    Timer timer;
    Stopwatch stopwatch;
};

Time::Time(std::shared_ptr<IOverlayClock> overlayClock) : d(std::make_unique<Impl>(overlayClock)) {}

Time::~Time() = default;

// The pointer stays owned by this object and is valid only as long as it lives; the same holds for
// the other getters.
Clock* Time::clock() const
{
    return &d->clock;
}

Timer* Time::timer() const
{
    return &d->timer;
}

Stopwatch* Time::stopwatch() const
{
    return &d->stopwatch;
}

void Time::draw(QImage* image)
{
    d->clock.draw(image);
    d->timer.draw(image);
    d->stopwatch.draw(image);
}

void Time::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    d->clock.drawForUser(painter, previewRect);
    d->timer.drawForUser(painter, previewRect);
    d->stopwatch.drawForUser(painter, previewRect);
}

bool Time::isFocused() const
{
    return d->clock.isFocused() || d->timer.isFocused() || d->stopwatch.isFocused();
}

void Time::setSelect(bool selected)
{
    d->clock.setSelect(selected);
    d->timer.setSelect(selected);
    d->stopwatch.setSelect(selected);
}

bool Time::isDisabled() const
{
    return d->clock.isDisabled() && d->timer.isDisabled() && d->stopwatch.isDisabled();
}

void Time::setVisible(bool visible)
{
    d->clock.setVisible(visible);
    d->timer.setVisible(visible);
    d->stopwatch.setVisible(visible);
}

bool Time::isVisible() const
{
    return d->clock.isVisible() || d->timer.isVisible() || d->stopwatch.isVisible();
}

// The member is its own mouse handler, so this is the same object that clock() returns.
mouse::Handler* Time::clockMouseHandler() const
{
    return &d->clock;
}

mouse::Handler* Time::timerMouseHandler() const
{
    return &d->timer;
}

mouse::Handler* Time::stopwatchMouseHandler() const
{
    return &d->stopwatch;
}

void Time::loadFromSettings()
{
    d->clock.load(getObjectID(clockField));
    d->timer.load(getObjectID(timerField));
    d->stopwatch.load(getObjectID(stopwatchField));
}

bool Time::saveToSettings(bool full)
{
    // The members are saved before their ids are read for the links below. In the next lines
    // save() stands left of "&& ok" so that it runs even after a failure: if the clock fails, the
    // timer and the stopwatch are still written and the result is false.
    bool ok = d->clock.save(full);
    ok = d->timer.save(full) && ok;
    ok = d->stopwatch.save(full) && ok;
    TransactionGuard guard;
    // Inside another thread's transaction no level opens: the links share its fate, and its owner commits.
    bool const own = guard.isOpen();
    ok = setObjectID(clockField, d->clock.ID(), false) && ok;
    ok = setObjectID(timerField, d->timer.ID(), false) && ok;
    ok = setObjectID(stopwatchField, d->stopwatch.ID(), false) && ok;
    if (!own)
        return ok;
    // commit() comes first for the same reason: it runs whatever ok holds, and an earlier failure
    // still shows in the result.
    return guard.commit() && ok;
}

} // namespace core::video::time
