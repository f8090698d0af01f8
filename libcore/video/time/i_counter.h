#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QString>

namespace core::video::time {

// What the timer and the stopwatch of a box have alike, as the clock tool panel and the preset files see them: a
// dial that counts whole seconds from a set time, started, stopped and reset.
class ICounter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isDisabled() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setScale(float scale) = 0;
    virtual float scale() const = 0;
    virtual void setTime(int seconds) = 0;
    virtual int time() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isStarted() const = 0;
    virtual void reset() = 0;
    virtual void setSkin(QString const& skin) = 0;
    virtual QString skin() const = 0;
    virtual void setColor(QColor const& color) = 0;
    virtual QColor color() const = 0;
    virtual void setRect(QRectF const& rect) = 0;
    virtual QRectF rect() const = 0;

signals:
    void shown();
    void hidden();
    void started();
    void stopped();
    void timeChanged();
    void scaleChanged();
    void skinChanged();
    void colorChanged();
};

} // namespace core::video::time
