#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/mouse/handler.h"
#include "libcore/video/time/i_clock.h"

#include <memory>

class QImage;
class QPainter;

namespace core::video {
class IOverlayClock;
}

namespace core::video::time {

// The time of day of a box, drawn by its dial in the chosen format. It ticks once a second exactly while the
// dial is shown, and each tick reads the local time afresh, so late ticks never drift. Drawn only while both
// enabled (the dial shown) and visible (the object list's switch).
//
// Threads: everything runs on the thread that owns the object, where its tick timer is made; only draw() is
// called from the video thread, and it reads only the atomic visible flag and the dial, which locks what it
// draws. The clock holds no lock of its own.
class Clock : public IClock, public mouse::Handler, public AppSettingsObject
{
    Q_OBJECT
public:
    explicit Clock(std::shared_ptr<IOverlayClock> overlayClock = {});
    ~Clock() override;

    void enable() override;
    void disable() override;
    bool isDisabled() const override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void setScale(float scale) override;
    float scale() const override;
    void setFormat(Format const& format) override;
    Format format() const override;
    void setSkin(QString const& skin) override;
    QString skin() const override;
    void setColor(QColor const& color) override;
    QColor color() const override;
    void setRect(QRectF const& rect) override;
    QRectF rect() const override;

    misc::CursorShape cursorShape() const override;
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    void mouseLeaveEvent() override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    void draw(QImage* image);
    void drawForUser(QPainter* painter, QRectF const& target) const;
    bool isFocused() const;
    void setSelect(bool select);

    // Shorthands of enable()/disable() and !isDisabled() for the object list.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    // What the dial shows now.
    QString text() const;
    bool isTicking() const;

public slots:
    void onTimer();

private:
    void updateTick();
    void updateText();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::time
