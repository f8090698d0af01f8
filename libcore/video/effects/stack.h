#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/mouse/handler.h"

#include <memory>

class QImage;
class QPainter;
class QRectF;

namespace core::video {
class ICore;
}

namespace core::video::effects {

class VideoBoxEffectContext;

// The ordered effects of one box, drawn into every frame of the box. Effect instances are not built yet: a stack
// holds no effects, so it draws nothing; what it keeps is its visibility.
class Stack : public mouse::Handler, public AppSettingsObject
{
public:
    // The video core may be null.
    explicit Stack(ICore* core);
    ~Stack() override;

    int count() const;

    // A change is stored at once.
    void setVisible(bool visible);
    bool isVisible() const;

    // Applies the enabled effects to the frame with the box's context (video thread).
    void draw(QImage* image, VideoBoxEffectContext* context);
    void drawForUser(QPainter* painter, QRectF const& previewRect);

    bool isFocused() const;
    void setSelect(bool selected);

    misc::CursorShape cursorShape() const override;
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects
