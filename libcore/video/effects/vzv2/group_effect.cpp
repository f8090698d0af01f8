#include "libcore/video/effects/vzv2/group_effect.h"

#include <stdexcept>

// Interim: the members are not built yet.
namespace core::video::effects::vzv2 {

struct GroupEffect::Impl
{
};

GroupEffect::GroupEffect(EffectHash const& hash, QString const& path, QByteArray const& settings)
    : AbstractEffect(EffectType::Vzv2Group, EngineType::Group, hash)
{
    throw std::runtime_error("Group effects are not built yet.");
}

GroupEffect::~GroupEffect() = default;
QVector<QSharedPointer<AbstractEffect>> GroupEffect::effects() const { return {}; }
void GroupEffect::setFocus() {}
void GroupEffect::clearFocus() {}
void GroupEffect::show() {}
void GroupEffect::hide() {}
VisualState GroupEffect::visualState() const { return VisualState::Hidden; }
void GroupEffect::draw(QImage*, VideoBoxEffectContext*) {}
QByteArray GroupEffect::saveSettings() const { return {}; }
void GroupEffect::drawForUser(QPainter*, QRectF const&) {}
void GroupEffect::mouseMoveEvent(QPointF const&) {}
bool GroupEffect::mouseLeftButtonPressEvent(QPointF const&) { return false; }
void GroupEffect::mouseLeftButtonReleaseEvent(QPointF const&) {}
misc::CursorShape GroupEffect::cursorShape() const { return misc::CursorShape::Arrow; }
void GroupEffect::updateEffectArea(QSize const&) {}
bool GroupEffect::contains(QPointF const&) const { return false; }

} // namespace core::video::effects::vzv2
