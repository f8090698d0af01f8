#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/effects/i_stack.h"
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

// The effect stack of one box: its items, each an occurrence of an effect from the catalogue with its own id,
// enable flag and stored settings, built in the background by the stack's own factory and drawn, in list order,
// into every frame of the box. Kept in the settings store ("effect_insts", "visible"; per item "effect_hash",
// "enabled", "effect_config"), so a box comes back with the same effects, order, flags and settings.
//
// Threads and locks: the video thread calls draw; the thread that made the stack (the user interface) edits it,
// handles the pointer and receives the factory's results. One recursive lock guards the items, the enabled ids, the
// next id and the pressed flag; it is held across the settings writes of an edit, so draw never takes it: every
// edit publishes a snapshot of the drawn list, swapped under a lock held for a pointer copy only (order: the stack's
// lock, then the snapshot's), and draw reads that, never holding a lock while an effect draws. Signals are emitted
// under the stack's lock, so a receiver on the same thread may call back in. The hovered and selected items are
// touched only on the user-interface thread; the visible flag is atomic. Each effect's visual state has its own
// lock, taken after the stack's.
class Stack : public IStack, public mouse::Handler, public AppSettingsObject
{
    Q_OBJECT

public:
    // The video core may be null; with one, a new frame size reaches the enabled effects.
    explicit Stack(ICore* core);
    ~Stack() override;

    int count() const override;
    int insert(EffectHash const& hash, int index) override;
    int pushBack(EffectHash const& hash) override;
    EffectHash effectAt(int index) const override;
    EffectHash effectById(int id) const override;
    void replaceEffects(QVector<QSharedPointer<AbstractEffect>> const& effects) override;
    QVector<QSharedPointer<AbstractEffect>> effects() const override;
    void remove(int index) override;
    void removeById(int id) override;
    void removeAllInstancesOf(EffectHash const& hash) override;
    void clear() override;
    int itemId(int index) const override;
    bool isExists(int index) const override;
    bool isExists(EffectHash const& hash) const override;
    bool isExistsWithId(int id) const override;
    int indexById(int id) const override;
    bool isEnabled(int index) const override;
    bool isEnabledById(int id) const override;
    bool setEnabled(int index, bool enabled) override;
    bool setEnabledById(int id, bool enabled) override;
    bool setEnabledByIds(QVector<int> const& ids, bool enabled) override;
    void setEnabledAll(bool enabled) override;
    void setPosition(int id, int newIndex) override;
    bool generateEffectGroup(QString const& name) override;
    bool canGenerateGroup() const override;

    // A change is stored at once.
    void setVisible(bool visible);
    bool isVisible() const;

    // Applies the enabled effects (and those still fading out) to the frame with the box's context (video thread).
    void draw(QImage* image, VideoBoxEffectContext* context);
    void drawForUser(QPainter* painter, QRectF const& previewRect);

    // The hovered effect has the pointer's focus.
    bool isFocused() const;
    // Makes the hovered effect the selected one, or clears the selection.
    void setSelect(bool selected);

    misc::CursorShape cursorShape() const override;
    void mouseLeaveEvent() override;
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
