#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/mouse/handler.h"

#include <QColor>
#include <QRectF>

#include <atomic>
#include <memory>

class QImage;
class QPainter;

namespace core::video::time {

// One time display of a box's time overlay: the clock shows the time of day; the timer and the stopwatch show
// their count, which stays at zero until they can be run. Drawn only while enabled and visible.
class Display : public mouse::Handler, public AppSettingsObject
{
public:
    enum class Kind
    {
        Clock,
        Timer,
        Stopwatch,
    };

    explicit Display(Kind kind);
    ~Display() override;

    Kind kind() const;
    // What the display shows now, "HH:mm:ss".
    QString shownText() const;

    // Enabling, showing, placing and colouring are stored at once.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setVisible(bool visible);
    bool isVisible() const;
    // In units of the frame's width and height.
    void setRect(QRectF const& rect);
    QRectF rect() const;
    void setColor(QColor const& color);
    QColor color() const;

    void draw(QImage* image);
    void drawForUser(QPainter* painter, QRectF const& previewRect) const;
    bool isFocused() const;
    void setSelect(bool selected);

    misc::CursorShape cursorShape() const override;
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    void mouseLeaveEvent() override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::time
