#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QString>

namespace core::video::time {

// The stopwatch of a box, which counts up from a set time, as the clock tool panel and the preset files see it. Times
// are whole seconds.
class IStopwatch : public QObject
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
