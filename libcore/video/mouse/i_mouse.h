#pragma once

#include <QFlags>
#include <QObject>
#include <QPointF>
#include <Qt>

namespace core::misc {
enum class CursorShape : int;
}

namespace core::video::mouse {

// A box's mouse dispatcher as the preview and the mouse manager see it. Positions are box-relative.
class IMouse : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual misc::CursorShape cursorShape() const = 0;
    virtual void enter() = 0;
    virtual void leave() = 0;
    virtual bool move(QPointF const& position, QFlags<Qt::KeyboardModifier> modifiers) = 0;
    virtual QPointF position() const = 0;
    virtual bool pressLeftButton(QPointF const& position) = 0;
    virtual bool releaseLeftButton(QPointF const& position) = 0;
    virtual bool isLeftButtonPressed() const = 0;
    virtual bool mouseWheel(int delta, QFlags<Qt::KeyboardModifier> modifiers) = 0;
    virtual bool isCaptured() = 0;

signals:
    void cursorShapeChanged(core::misc::CursorShape shape);
};

} // namespace core::video::mouse
