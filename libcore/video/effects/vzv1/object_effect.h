#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace core::video::effects::vzv1 {

// The object effect of a vzv1 package as the stack holds it: an AnimatedObjectEffect when the package carries an
// animation script that parses, else a SimpleObjectEffect, to which it forwards. Hover moves and the preview frame
// reach the inner effect only while this effect has the focus, so that only the selected effect shows its handles.
//
// Takes no lock of its own: forwarding touches only the inner effect, which guards its state itself; the focus flag
// belongs to the stack's pointer handling on the user interface thread.
class ObjectEffect : public AbstractEffect
{
public:
    // Throws what the SimpleObjectEffect constructor throws when the animated one failed too.
    ObjectEffect(EffectHash const& hash, QString const& path, QByteArray const& configuration);
    ~ObjectEffect() override;

    void show() override;
    void hide() override;
    VisualState visualState() const override;
    void draw(QImage* image, VideoBoxEffectContext* context) override;
    QByteArray saveSettings() const override;
    void drawForUser(QPainter* painter, QRectF const& previewRect) override;
    void mouseMoveEvent(QPointF const& point) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    misc::CursorShape cursorShape() const override;
    void updateEffectArea(QSize const& frameSize) override;
    void setRect(QRectF const& rect) override;
    QRectF rect() const override;

    // The effect it forwards to, for tests and for code that needs the concrete class.
    AbstractEffect* inner() const;

private:
    std::unique_ptr<AbstractEffect> d;
};

} // namespace core::video::effects::vzv1
