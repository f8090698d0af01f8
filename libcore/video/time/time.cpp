#include "libcore/video/time/time.h"

#include "libcore/video/time/display.h"

#include <array>

namespace core::video::time {

namespace {

QString const clockField = QStringLiteral("clock");
QString const timerField = QStringLiteral("timer");
QString const stopwatchField = QStringLiteral("stopwatch");

} // namespace

struct Time::Impl
{
    Display clock{Display::Kind::Clock};
    Display timer{Display::Kind::Timer};
    Display stopwatch{Display::Kind::Stopwatch};

    std::array<Display*, 3> all() { return {&clock, &timer, &stopwatch}; }
};

Time::Time() : d(std::make_unique<Impl>()) {}

Time::~Time() = default;

Display* Time::clock() const
{
    return &d->clock;
}

Display* Time::timer() const
{
    return &d->timer;
}

Display* Time::stopwatch() const
{
    return &d->stopwatch;
}

void Time::draw(QImage* image)
{
    for (Display* display : d->all())
        display->draw(image);
}

void Time::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    for (Display* display : d->all())
        display->drawForUser(painter, previewRect);
}

bool Time::isFocused() const
{
    return d->clock.isFocused() || d->timer.isFocused() || d->stopwatch.isFocused();
}

void Time::setSelect(bool selected)
{
    for (Display* display : d->all())
        display->setSelect(selected);
}

bool Time::isDisabled() const
{
    return !d->clock.isEnabled() && !d->timer.isEnabled() && !d->stopwatch.isEnabled();
}

void Time::setVisible(bool visible)
{
    for (Display* display : d->all())
        display->setVisible(visible);
}

bool Time::isVisible() const
{
    return d->clock.isVisible() || d->timer.isVisible() || d->stopwatch.isVisible();
}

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
    bool ok = d->clock.save(full);
    ok = d->timer.save(full) && ok;
    ok = d->stopwatch.save(full) && ok;
    TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    ok = setObjectID(clockField, d->clock.ID(), false) && ok;
    ok = setObjectID(timerField, d->timer.ID(), false) && ok;
    ok = setObjectID(stopwatchField, d->stopwatch.ID(), false) && ok;
    return ok && guard.commit();
}

} // namespace core::video::time
