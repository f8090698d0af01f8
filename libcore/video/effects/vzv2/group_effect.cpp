#include "libcore/video/effects/vzv2/group_effect.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/settings/types/effect_info.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/group_effect_file.h"
#include "libcore/video/effects/instantiator.h"

#include <QMap>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace core::video::effects::vzv2 {

namespace {

struct Member
{
    EffectHash hash;
    QSharedPointer<AbstractEffect> effect;
    // Where the member stands in the group file. It differs from its place among the members once an earlier item
    // is left out, and it is what the saved settings are indexed by, so that every member finds its own again.
    int position = 0;
};

} // namespace

struct GroupEffect::Impl
{
    explicit Impl(GroupEffect* owner) : owner(owner) {}

    // Whether the member should show its focus now: hovered, or last pressed while the group has the focus.
    void applyFocusRule(QSharedPointer<AbstractEffect> const& member) const
    {
        if (!member)
            return;
        if (member == hoveredMember || (member == focusedMember && owner->focus()))
            member->setFocus();
        else
            member->clearFocus();
    }

    void setHovered(QSharedPointer<AbstractEffect> const& member)
    {
        if (member == hoveredMember)
            return;
        QSharedPointer<AbstractEffect> const previous = hoveredMember;
        hoveredMember = member;
        applyFocusRule(previous);
        applyFocusRule(member);
    }

    void setFocused(QSharedPointer<AbstractEffect> const& member)
    {
        if (member == focusedMember)
            return;
        QSharedPointer<AbstractEffect> const previous = focusedMember;
        focusedMember = member;
        applyFocusRule(previous);
        applyFocusRule(member);
    }

    GroupEffect* const owner;
    QVector<Member> members;
    // The settings the items without a member (unknown to the catalogue, or failing to build) were given, by
    // position: saved with the members' so that such an item gets them back once it can be built again, instead of
    // an empty entry that would stand in for its default.
    QMap<int, QByteArray> leftOut;
    QSharedPointer<AbstractEffect> grabbedMember;
    QSharedPointer<AbstractEffect> hoveredMember;
    QSharedPointer<AbstractEffect> focusedMember;
};

namespace {

// The groups being built on this thread, one inside the other.
thread_local int buildingGroups = 0;

struct GroupNesting
{
    GroupNesting()
    {
        // Thrown to the member's group, which leaves the member out as it does any member that fails to build.
        if (buildingGroups >= GroupEffectFile::kMaxDepth)
            throw std::runtime_error("groups nested deeper than the bound");
        ++buildingGroups;
    }
    ~GroupNesting() { --buildingGroups; }
    GroupNesting(GroupNesting const&) = delete;
    GroupNesting& operator=(GroupNesting const&) = delete;
};

} // namespace

GroupEffect::GroupEffect(EffectHash const& hash, QString const& path, QByteArray const& settings)
    : AbstractEffect(EffectType::Vzv2Group, EngineType::Group, hash), d(std::make_unique<Impl>(this))
{
    GroupNesting const nesting;
    QVector<GroupEffectFile::InitItem> const items = GroupEffectFile::extractFromEffectData(path);
    QVector<QByteArray> const saved = GroupEffectFile::deserializeConfigurations(settings);
    Explorer* const catalogue = Explorer::instance();

    for (int position = 0; position < items.size(); ++position) {
        GroupEffectFile::InitItem const& item = items[position];
        // A saved entry wins even when it is empty: that is what the member saved.
        QByteArray const memberSettings = position < saved.size() ? saved[position] : item.config;

        effects::Info const info = catalogue->info(item.hash, false);
        if (info.hash.isZero()) {
            d->leftOut.insert(position, memberSettings);
            continue;
        }
        std::unique_ptr<AbstractEffect> effect;
        // Whatever one member's file throws leaves that member out, not the whole group.
        try {
            // The general entry, not this format's: a member may be of any format.
            effect = effects::instantiate(info.path, memberSettings);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Effects) << "Can not init hash: " << item.hash.serialize().toHex()
                                                         << " what: " << QString::fromUtf8(error.what());
        }
        // Null also for a file the catalogue still lists but that is gone from the disk (instantiate logged it).
        if (!effect) {
            d->leftOut.insert(position, memberSettings);
            continue;
        }
        d->members.append({item.hash, QSharedPointer<AbstractEffect>(effect.release()), position});
    }
}

GroupEffect::~GroupEffect() = default;

QVector<QSharedPointer<AbstractEffect>> GroupEffect::effects() const
{
    QVector<QSharedPointer<AbstractEffect>> effects;
    effects.reserve(d->members.size());
    for (Member const& member : d->members)
        effects.append(member.effect);
    return effects;
}

void GroupEffect::setFocus()
{
    AbstractEffect::setFocus();
    if (d->focusedMember)
        d->focusedMember->setFocus();
    if (d->hoveredMember)
        d->hoveredMember->setFocus();
}

void GroupEffect::clearFocus()
{
    AbstractEffect::clearFocus();
    d->setFocused({});
    d->setHovered({});
}

void GroupEffect::show()
{
    for (Member const& member : d->members)
        member.effect->show();
}

void GroupEffect::hide()
{
    for (Member const& member : d->members)
        member.effect->hide();
}

VisualState GroupEffect::visualState() const
{
    // The values are ordered so that the most active state wins: Showing over Hiding over Shown over Hidden.
    auto state = VisualState::Hidden;
    for (Member const& member : d->members)
        state = std::max(state, member.effect->visualState());
    return state;
}

void GroupEffect::draw(QImage* image, VideoBoxEffectContext* context)
{
    for (Member const& member : d->members)
        member.effect->draw(image, context);
}

QByteArray GroupEffect::saveSettings() const
{
    QMap<int, QByteArray> byPosition = d->leftOut;
    for (Member const& member : d->members)
        byPosition.insert(member.position, member.effect->saveSettings());
    auto const serializer = GroupEffectFile::getConfigSerializer();
    for (auto it = byPosition.cbegin(); it != byPosition.cend(); ++it)
        serializer->addConfiguration(it.key(), it.value());
    return serializer->serialized();
}

void GroupEffect::drawForUser(QPainter* painter, QRectF const& previewRect)
{
    for (Member const& member : d->members)
        member.effect->drawForUser(painter, previewRect);
}

void GroupEffect::mouseMoveEvent(QPointF const& point)
{
    if (d->grabbedMember) {
        d->grabbedMember->mouseMoveEvent(point);
        return;
    }
    QSharedPointer<AbstractEffect> hovered;
    for (Member const& member : d->members) {
        member.effect->mouseMoveEvent(point);
        if (member.effect->contains(point))
            hovered = member.effect;
    }
    d->setHovered(hovered);
}

bool GroupEffect::mouseLeftButtonPressEvent(QPointF const& point)
{
    // The topmost member, drawn last, takes the press where members overlap.
    for (auto it = d->members.crbegin(); it != d->members.crend(); ++it) {
        if (!it->effect->mouseLeftButtonPressEvent(point))
            continue;
        d->grabbedMember = it->effect;
        d->setFocused(it->effect);
        d->setHovered({});
        return true;
    }
    return false;
}

void GroupEffect::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    if (!d->grabbedMember)
        return;
    d->grabbedMember->mouseLeftButtonReleaseEvent(point);
    d->grabbedMember.reset();
}

misc::CursorShape GroupEffect::cursorShape() const
{
    if (d->hoveredMember)
        return d->hoveredMember->cursorShape();
    if (d->focusedMember)
        return d->focusedMember->cursorShape();
    return misc::CursorShape::Arrow;
}

void GroupEffect::updateEffectArea(QSize const& frameSize)
{
    for (Member const& member : d->members)
        member.effect->updateEffectArea(frameSize);
}

bool GroupEffect::contains(QPointF const& point) const
{
    return std::any_of(d->members.cbegin(), d->members.cend(),
                       [&point](Member const& member) { return member.effect->contains(point); });
}

} // namespace core::video::effects::vzv2
