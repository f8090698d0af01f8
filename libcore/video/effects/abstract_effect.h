#pragma once

#include "libcore/misc/cursor.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/engine_type.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>

class QImage;
class QPainter;
class QPointF;
class QSize;

namespace core::video::effects {

class VideoBoxEffectContext;

// The base of every live effect, shared through QSharedPointer: the box's stack owns them, the package readers
// build them. Type, kind and hash are fixed for the effect's lifetime.
//
// Threads: draw runs on the video thread; show, hide and the pointer operations come from the thread that edits
// the stack; fading effects also change their visual state from inside draw. The visual state is therefore guarded
// by the effect's own lock, held only for the single read or write and never while anything else is called (so it
// takes part in no lock order). The focus flag belongs to the stack's pointer handling alone and is not locked.
class AbstractEffect
{
public:
    // The concrete class of an effect; code that needs it tests type() before it casts. Stored with projects and
    // presets, so never renumber.
    enum class EffectType : std::int32_t
    {
        Dummy = 0,
        Vzv2Group = 1,
        VzeFace = 2,
        VzeObject = 3,
        Vzv1AnimatedObject = 4,
        Vzv1Border = 5,
        Vzv1Face = 6,
        Vzv1Object = 7,
        // 8 is not used by any class.
        Vzv1SimpleObject = 9,
        Vzv2Face = 10,
        Vzv2FaceMask = 11,
        Vzv2LowerThird = 12,
        Vzv2Object = 13,
        Vzv2AnimatedObject = 14,
    };

    enum class VisualState : std::int32_t
    {
        Hidden = 0,
        Shown = 1,
        // Fading out: still drawn, also after the effect was disabled.
        Hiding = 2,
        Showing = 3,
    };

    AbstractEffect(EffectType type, EngineType engineType, EffectHash const& hash);
    virtual ~AbstractEffect();

    AbstractEffect(AbstractEffect const&) = delete;
    AbstractEffect& operator=(AbstractEffect const&) = delete;

    virtual void setFocus();
    virtual void clearFocus();

    // Shown and Hidden; fading effects go to Showing and Hiding instead and finish the fade in draw.
    virtual void show();
    virtual void hide();
    virtual VisualState visualState() const;

    // Draws the effect into the frame in place (video thread).
    virtual void draw(QImage* image, VideoBoxEffectContext* context) = 0;

    // The bytes the stack keeps and hands back when it builds the effect again; empty for effects without settings.
    virtual QByteArray saveSettings() const;

    // Handles and frames for the user, in the preview rectangle.
    virtual void drawForUser(QPainter* painter, QRectF const& previewRect);

    // Points are in the coordinates the effect keeps its own area in.
    virtual void mouseMoveEvent(QPointF const& point);
    // true when the effect takes the press.
    virtual bool mouseLeftButtonPressEvent(QPointF const& point);
    virtual void mouseLeftButtonReleaseEvent(QPointF const& point);
    virtual misc::CursorShape cursorShape() const;

    // The output frame size changed.
    virtual void updateEffectArea(QSize const& frameSize);
    virtual void setRect(QRectF const& rect);
    // Empty for effects without an area of their own.
    virtual QRectF rect() const;
    // Whether rect() holds the point.
    virtual bool contains(QPointF const& point) const;

    EffectType type() const;
    EngineType engineType() const;
    EffectHash hash() const;
    bool focus() const;
    // The file the effect was made from, empty for one made from bytes. Set once by instantiate(), before the
    // effect is handed out, and only read afterwards.
    QString sourcePath() const;
    void setSourcePath(QString const& path);

    void setVisualState(VisualState state);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

using EffectType = AbstractEffect::EffectType;
using VisualState = AbstractEffect::VisualState;

} // namespace core::video::effects
