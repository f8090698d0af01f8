#pragma once

#include "libcore/video/mouse/i_mouse.h"

#include <memory>

namespace core::video::mouse {

class Handler;

// The mouse dispatcher of one box: an ordered list of handlers, highest priority first, of which the first that
// claims a move is hovered and the first that takes a press holds the capture until the release. Handlers are not
// owned and must unregister before they go. UI thread only.
class Mouse : public IMouse
{
    Q_OBJECT

public:
    Mouse();
    ~Mouse() override;

    // Goes before every handler of the same or a lower priority, so that among equals the newest is asked first.
    // The handler then gets the current position, and the cursor is recomputed.
    void registerHandler(Handler* handler, int priority);
    // Nothing happens for a handler that is not registered.
    void unregisterHandler(Handler* handler);

    misc::CursorShape cursorShape() const override;
    void enter() override;
    void leave() override;
    bool move(QPointF const& position, QFlags<Qt::KeyboardModifier> modifiers) override;
    QPointF position() const override;
    bool pressLeftButton(QPointF const& position) override;
    bool releaseLeftButton(QPointF const& position) override;
    bool isLeftButtonPressed() const override;
    bool mouseWheel(int delta, QFlags<Qt::KeyboardModifier> modifiers) override;
    bool isCaptured() override;

public slots:
    void updateCursorShape();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::mouse
