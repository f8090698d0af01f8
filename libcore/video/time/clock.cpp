/*
 * Drives a dial with the local time of day: a one-second timer calls onTimer, which formats the
 * time read from the overlay clock and hands the text to the dial. The dial owns the look, the
 * place, the mouse handling and the hidden flag, so calls for those pass straight through to it.
 * updateTick ties the timer to the hidden flag and has to run after a change of that flag or of
 * the format. Visibility is a separate switch: it gates drawing and new mouse input but leaves the
 * timer running.
 */
#include "libcore/video/time/clock.h"

#include "libcore/video/interfaces/overlay_clock.h"
#include "libcore/video/time/dial.h"
#include "libcore/video/time/legacy_display_values.h"

#include <atomic>

namespace core::video::time {

namespace {

QString const dialKey = QStringLiteral("dial");
QString const formatKey = QStringLiteral("format");
QString const visibleKey = QStringLiteral("visible");
int const tickMs = 1000;

} // namespace

struct Clock::Impl
{
    std::shared_ptr<IOverlayClock> overlayClock;
    Dial dial{DialMode::Clock};
    Format format;
    std::unique_ptr<IOverlayTimer> tick;
    // Read by the video thread in draw().
    std::atomic<bool> visible{true};
};

Clock::Clock(std::shared_ptr<IOverlayClock> overlayClock) : d(std::make_unique<Impl>())
{
    // Comes before any Format is put into or taken out of a QVariant, as setFormat, loading and
    // saving do.
    registerFormatMetaType();
    d->overlayClock = overlayClock ? std::move(overlayClock) : systemOverlayClock();
    d->tick = d->overlayClock->createTimer([this] { onTimer(); });
    connect(&d->dial, &Dial::shown, this, &IClock::shown);
    connect(&d->dial, &Dial::hidden, this, &IClock::hidden);
    connect(&d->dial, &Dial::scaleChanged, this, &IClock::scaleChanged);
    connect(&d->dial, &Dial::skinChanged, this, &IClock::skinChanged);
    connect(&d->dial, &Dial::colorChanged, this, &IClock::colorChanged);
    updateTick();
}

Clock::~Clock()
{
    // The tick must not reach a half-destroyed clock.
    d->tick.reset();
}

void Clock::enable()
{
    // The dial changes first, because updateTick decides by its hidden flag.
    d->dial.show();
    updateTick();
}

void Clock::disable()
{
    d->dial.hide();
    updateTick();
}

bool Clock::isDisabled() const
{
    return d->dial.isHidden();
}

void Clock::setEnabled(bool enabled)
{
    enabled ? enable() : disable();
}

bool Clock::isEnabled() const
{
    return !isDisabled();
}

void Clock::setVisible(bool visible)
{
    if (d->visible == visible)
        return;
    d->visible = visible;
    save(true);
}

bool Clock::isVisible() const
{
    return d->visible;
}

void Clock::setScale(float scale)
{
    d->dial.setScale(scale);
}

float Clock::scale() const
{
    return d->dial.scale();
}

void Clock::setFormat(Format const& format)
{
    d->format = format;
    emit formatChanged();
    // While the dial is shown this also rewrites the text in the new format at once, not at the
    // next tick.
    updateTick();
    setValue(formatKey, QVariant::fromValue(format));
}

Format Clock::format() const
{
    return d->format;
}

void Clock::setSkin(QString const& skin)
{
    d->dial.setSkin(skin);
}

QString Clock::skin() const
{
    return d->dial.skin();
}

void Clock::setColor(QColor const& color)
{
    d->dial.setColor(color);
}

QColor Clock::color() const
{
    return d->dial.color();
}

void Clock::setRect(QRectF const& rect)
{
    d->dial.setRect(rect);
}

QRectF Clock::rect() const
{
    return d->dial.rect();
}

QString Clock::text() const
{
    return d->dial.time();
}

bool Clock::isTicking() const
{
    return d->tick->isActive();
}

misc::CursorShape Clock::cursorShape() const
{
    return d->dial.cursorShape();
}

bool Clock::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier>)
{
    return d->visible && d->dial.mouseMoveEvent(point);
}

bool Clock::mouseLeftButtonPressEvent(QPointF const& point)
{
    return d->visible && d->dial.mouseLeftButtonPressEvent(point);
}

void Clock::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    // Passed on even while invisible, so that a drag begun before the switch was turned off still
    // ends.
    d->dial.mouseLeftButtonReleaseEvent(point);
}

void Clock::mouseLeaveEvent()
{
    d->dial.mouseLeaveEvent();
}

void Clock::draw(QImage* image)
{
    if (d->visible)
        d->dial.draw(image);
}

void Clock::drawForUser(QPainter* painter, QRectF const& target) const
{
    if (d->visible)
        d->dial.drawForUser(painter, target);
}

bool Clock::isFocused() const
{
    return d->visible && d->dial.isFocused();
}

void Clock::setSelect(bool select)
{
    d->dial.setSelect(select);
}

void Clock::onTimer()
{
    updateText();
}

void Clock::updateTick()
{
    if (d->dial.isHidden()) {
        d->tick->stop();
        return;
    }
    d->tick->start(tickMs);
    // Without this the dial would keep its previous text for up to a second, until the first tick.
    updateText();
}

void Clock::updateText()
{
    d->dial.setTime(formatTime(d->format, d->overlayClock->localTime()));
}

void Clock::loadFromSettings()
{
    int const dialId = getObjectID(dialKey);
    // A negative ID means there is no stored dial to load.
    if (dialId >= 0)
        d->dial.load(dialId);
    else
        applyLegacyDisplayValues(*this, d->dial);
    QVariant const stored = getValue(formatKey);
    // A missing or unconvertible value falls back to a default Format.
    d->format = stored.canConvert<Format>() ? stored.value<Format>() : Format();
    d->visible = getValue(visibleKey, d->visible.load()).toBool();
    // Comes last: the loaded dial may have become shown or hidden, and the text needs the loaded
    // format.
    updateTick();
}

bool Clock::saveToSettings(bool full)
{
    bool ok = d->dial.save(full);
    // The write stands left of "&& ok", so it is still attempted after an earlier failure, and one
    // failure is enough to make the result false.
    ok = setObjectID(dialKey, d->dial.ID(), false) && ok;
    if (!full)
        return ok;
    ok = setValue(formatKey, QVariant::fromValue(d->format)) && ok;
    ok = setValue(visibleKey, d->visible.load()) && ok;
    return ok;
}

} // namespace core::video::time

#include "moc_clock.cpp"
#include "moc_i_clock.cpp"
#include "moc_i_counter.cpp"
