#include "libcore/video/effects/stack.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/effects/abstract_effect.h"

#include <atomic>

// Interim: the list of effects is not built yet; what a stack keeps is its visibility.
namespace core::video::effects {

IStack::~IStack() = default;

struct Stack::Impl
{
    ICore* core = nullptr;
    // Read by the drawing thread.
    std::atomic<bool> visible{true};
};

Stack::Stack(ICore* core) : d(std::make_unique<Impl>())
{
    d->core = core;
}

Stack::~Stack() = default;

int Stack::count() const { return 0; }
int Stack::insert(EffectHash const&, int) { return -1; }
int Stack::pushBack(EffectHash const&) { return -1; }
EffectHash Stack::effectAt(int) const { return {}; }
EffectHash Stack::effectById(int) const { return {}; }
void Stack::replaceEffects(QVector<QSharedPointer<AbstractEffect>> const&) {}
QVector<QSharedPointer<AbstractEffect>> Stack::effects() const { return {}; }
void Stack::remove(int) {}
void Stack::removeById(int) {}
void Stack::removeAllInstancesOf(EffectHash const&) {}
void Stack::clear() {}
int Stack::itemId(int) const { return -1; }
bool Stack::isExists(int) const { return false; }
bool Stack::isExists(EffectHash const&) const { return false; }
bool Stack::isExistsWithId(int) const { return false; }
int Stack::indexById(int) const { return -1; }
bool Stack::isEnabled(int) const { return false; }
bool Stack::isEnabledById(int) const { return false; }
bool Stack::setEnabled(int, bool) { return false; }
bool Stack::setEnabledById(int, bool) { return false; }
bool Stack::setEnabledByIds(QVector<int> const&, bool) { return false; }
void Stack::setEnabledAll(bool) {}
void Stack::setPosition(int, int) {}
bool Stack::generateEffectGroup(QString const&) { return false; }
bool Stack::canGenerateGroup() const { return false; }

void Stack::setVisible(bool visible)
{
    if (d->visible.exchange(visible) == visible)
        return;
    save(true);
}

bool Stack::isVisible() const
{
    return d->visible;
}

void Stack::draw(QImage*, VideoBoxEffectContext*) {}
void Stack::drawForUser(QPainter*, QRectF const&) {}
bool Stack::isFocused() const { return false; }
void Stack::setSelect(bool) {}
misc::CursorShape Stack::cursorShape() const { return misc::CursorShape::Arrow; }
void Stack::mouseLeaveEvent() {}
bool Stack::mouseMoveEvent(QPointF const&, QFlags<Qt::KeyboardModifier>) { return false; }
bool Stack::mouseLeftButtonPressEvent(QPointF const&) { return false; }
void Stack::mouseLeftButtonReleaseEvent(QPointF const&) {}

void Stack::loadFromSettings()
{
    d->visible = getValue(QStringLiteral("visible"), d->visible.load()).toBool();
}

bool Stack::saveToSettings(bool full)
{
    TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    if (!setObjectsID(QStringLiteral("effect_insts"), {}, true))
        return false;
    if (!setValue(QStringLiteral("visible"), d->visible.load()))
        return false;
    return guard.commit();
}

} // namespace core::video::effects
