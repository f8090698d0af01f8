#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/interfaces/overlay_clock.h"
#include "libcore/video/mouse/handler.h"
#include "libcore/video/time/dial.h"
#include "libcore/video/time/legacy_display_values.h"

#include <QtGlobal>

#include <atomic>
#include <memory>

class QImage;
class QPainter;

namespace core::video::time {

// The common part of the stopwatch and the timer: a count of whole seconds shown as "HH:MM:SS" by a dial, a
// reset time it returns to, and a tick once a second while started. A tick adds (or takes) the seconds that
// really passed on the overlay clock's monotonic count since the last one, so a late or coalesced tick catches
// up at once, a time spent stopped is not counted, and changes of the wall clock do not move the count.
//
// Threads: everything runs on the thread that owns the object, where its tick timer is made; only draw() is
// called from the video thread, and it reads only the atomic visible flag and the dial, which locks what it
// draws. No lock of its own.
template <class Interface> class CounterDisplay : public Interface, public mouse::Handler, public AppSettingsObject
{
public:
    void enable() override { m_dial.show(); }
    void disable() override { m_dial.hide(); }
    bool isDisabled() const override { return m_dial.isHidden(); }
    void setVisible(bool visible) override
    {
        if (m_visible == visible)
            return;
        m_visible = visible;
        AppSettingsObject::save(true);
    }
    bool isVisible() const override { return m_visible; }
    void setScale(float scale) override { m_dial.setScale(scale); }
    float scale() const override { return m_dial.scale(); }

    void setTime(int seconds) override
    {
        m_resetTime = seconds;
        AppSettingsObject::setValue(QStringLiteral("reset_time"), seconds);
        setCounter(seconds);
    }
    int time() const override { return m_counter; }

    void start() override
    {
        if (m_tick->isActive() || !canStart())
            return;
        m_lastTickMs = m_overlayClock->nowMs();
        m_tick->start(tickMs);
        emit Interface::started();
    }
    void stop() override
    {
        if (!m_tick->isActive())
            return;
        m_tick->stop();
        emit Interface::stopped();
    }
    bool isStarted() const override { return m_tick->isActive(); }
    void reset() override
    {
        setCounter(m_resetTime);
        stop();
    }

    void setSkin(QString const& skin) override { m_dial.setSkin(skin); }
    QString skin() const override { return m_dial.skin(); }
    void setColor(QColor const& color) override { m_dial.setColor(color); }
    QColor color() const override { return m_dial.color(); }
    void setRect(QRectF const& rect) override { m_dial.setRect(rect); }
    QRectF rect() const override { return m_dial.rect(); }

    misc::CursorShape cursorShape() const override { return m_dial.cursorShape(); }
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier>) override
    {
        return m_visible && m_dial.mouseMoveEvent(point);
    }
    bool mouseLeftButtonPressEvent(QPointF const& point) override
    {
        return m_visible && m_dial.mouseLeftButtonPressEvent(point);
    }
    void mouseLeftButtonReleaseEvent(QPointF const& point) override { m_dial.mouseLeftButtonReleaseEvent(point); }
    void mouseLeaveEvent() override { m_dial.mouseLeaveEvent(); }

    void loadFromSettings() override
    {
        int const dialId = AppSettingsObject::getObjectID(QStringLiteral("dial"));
        if (dialId >= 0)
            m_dial.load(dialId);
        else
            applyLegacy();
        bool ok = false;
        int const resetTime = AppSettingsObject::getValue(QStringLiteral("reset_time"), m_defaultResetTime).toInt(&ok);
        setTime(ok ? resetTime : m_defaultResetTime);
        // The dial stored the text it showed last, which may be a count that is gone; show what is counted.
        m_dial.setTime(timeText(m_counter));
        m_visible = AppSettingsObject::getValue(QStringLiteral("visible"), m_visible.load()).toBool();
        stop();
    }
    bool saveToSettings(bool full) override
    {
        bool ok = m_dial.save(full);
        ok = AppSettingsObject::setObjectID(QStringLiteral("dial"), m_dial.ID(), false) && ok;
        if (!full)
            return ok;
        ok = AppSettingsObject::setValue(QStringLiteral("reset_time"), m_resetTime) && ok;
        ok = AppSettingsObject::setValue(QStringLiteral("visible"), m_visible.load()) && ok;
        return ok;
    }

    void draw(QImage* image)
    {
        if (m_visible)
            m_dial.draw(image);
    }
    void drawForUser(QPainter* painter, QRectF const& target) const
    {
        if (m_visible)
            m_dial.drawForUser(painter, target);
    }
    bool isFocused() const { return m_visible && m_dial.isFocused(); }
    void setSelect(bool select) { m_dial.setSelect(select); }

    // Shorthands of enable()/disable() and !isDisabled() for the object list.
    void setEnabled(bool enabled) { enabled ? enable() : disable(); }
    bool isEnabled() const { return !isDisabled(); }
    // What the dial shows now.
    QString text() const { return m_dial.time(); }
    int resetTime() const { return m_resetTime; }

    // One tick: the whole seconds elapsed since the last one.
    void onTimer()
    {
        qint64 const elapsedMs = m_overlayClock->nowMs() - m_lastTickMs;
        // Rounded, not cut: a tick that comes a few milliseconds early still counts its second. The remainder
        // stays in the last tick time, so the count keeps to the clock over hours.
        qint64 const seconds = qMax<qint64>(0, (elapsedMs + tickMs / 2) / tickMs);
        m_lastTickMs += seconds * tickMs;
        advance(seconds);
    }

    static QString timeText(int seconds)
    {
        return QString::asprintf("%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    }

protected:
    CounterDisplay(DialMode mode, int defaultResetTime, std::shared_ptr<IOverlayClock> overlayClock)
        : m_overlayClock(overlayClock ? std::move(overlayClock) : systemOverlayClock()), m_dial(mode),
          m_defaultResetTime(defaultResetTime)
    {
        m_tick = m_overlayClock->createTimer([this] { onTimer(); });
        QObject::connect(&m_dial, &Dial::shown, this, &Interface::shown);
        QObject::connect(&m_dial, &Dial::hidden, this, &Interface::hidden);
        QObject::connect(&m_dial, &Dial::scaleChanged, this, &Interface::scaleChanged);
        QObject::connect(&m_dial, &Dial::skinChanged, this, &Interface::skinChanged);
        QObject::connect(&m_dial, &Dial::colorChanged, this, &Interface::colorChanged);
        // Starts from a count of 0 so that the dial is given the text of the reset time, also when it is not 0.
        // The reset time is not stored here: a new object writes nothing until it is changed or saved.
        m_resetTime = defaultResetTime;
        setCounter(defaultResetTime);
    }
    ~CounterDisplay() override
    {
        // The tick must not reach a half-destroyed object.
        m_tick.reset();
    }

    // A negative value counts as 0; an unchanged one changes nothing.
    void setCounter(int seconds)
    {
        int const value = qMax(0, seconds);
        if (value == m_counter)
            return;
        m_counter = value;
        emit Interface::timeChanged();
        m_dial.setTime(timeText(value));
    }

    virtual bool canStart() const = 0;
    virtual void advance(qint64 seconds) = 0;

    static int const tickMs = 1000;

private:
    void applyLegacy() { applyLegacyDisplayValues(*this, m_dial); }

    std::shared_ptr<IOverlayClock> m_overlayClock;
    Dial m_dial;
    int const m_defaultResetTime;
    std::unique_ptr<IOverlayTimer> m_tick;
    int m_counter = 0;
    int m_resetTime = 0;
    qint64 m_lastTickMs = 0;
    // Read by the video thread in draw().
    std::atomic<bool> m_visible{true};
};

} // namespace core::video::time
