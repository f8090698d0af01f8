#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace core::video::effects::vze {

// An animated picture of a vze file that the user places and resizes on the box: the frames of the file's
// "640x480/" set (or, without one, its "352x288/" set), advanced every 50 ms and drawn into the effect's area. An
// effect whose file's category is "Avatars" always fills the whole frame and does not take presses.
//
// Threads: draw runs on the video thread while the pointer, settings and area calls come from the UI thread. The
// placement is therefore guarded by the effect's own lock, held only for the calls into it (never while the
// picture is scaled or painted, and never while anything outside the effect is called); the frame index is atomic.
// The animation clock and the scaled picture belong to the drawing thread alone.
class ObjectEffect : public AbstractEffect
{
public:
    // Milliseconds of a monotonic clock; the default one is a QElapsedTimer.
    using Clock = std::function<std::int64_t()>;

    // Loads the frames and the saved placement (empty settings keep the placement the first frame gives). Throws
    // std::runtime_error "Did not find effect images" when the file holds no decodable frame, and the reader's
    // errors.
    ObjectEffect(EffectHash const& hash, QString const& path, QByteArray const& settings, Clock clock = {});
    ~ObjectEffect() override;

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

    // What the file holds, for those who show it.
    int frameCount() const;
    int referenceWidth() const;
    bool isAvatar() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vze
