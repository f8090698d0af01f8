#include "ui/settings/effects_settings.h"

#include "core/facade/effect_catalog.h"
#include "core/facade/facades.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <utility>
#include <vector>

namespace ui::settings::effects {

namespace {

QString const stackIdValue = QStringLiteral("video_effects_stack_id");
QString const collapsedGroupsValue = QStringLiteral("collapsed_groups");
QString const sortByZOrderValue = QStringLiteral("sort_effects_by_z_order");
QString const stackSettingsField = QStringLiteral("video_effects_stack_settings");
// Earlier versions linked each stack's settings under a field of its own, named after the stack, and kept no stack ID
// inside them.
QString const earlierStackFieldPrefix = QStringLiteral("stack_");

// The folded groups as stored: decimal strings. A list of numbers (the form of earlier versions) is read too; an
// entry that is no number is dropped, so that it cannot fold the group of pack 0.
std::set<int> storedGroups(QVariant const& value)
{
    std::set<int> groups;
    if (value.userType() != QMetaType::QStringList && value.userType() != QMetaType::QVariantList)
        return groups;
    for (QVariant const& entry : value.toList()) {
        if (entry.userType() == QMetaType::Int) {
            groups.insert(entry.toInt());
            continue;
        }
        if (entry.userType() != QMetaType::QString)
            continue;
        bool number = false;
        int const group = entry.toString().toInt(&number, 10);
        if (number)
            groups.insert(group);
    }
    return groups;
}

} // namespace

StackSettings::StackSettings(core::facade::Facades* engine) : m_engine(engine) {}

StackSettings::~StackSettings() = default;

int StackSettings::stackID() const
{
    return m_stackId;
}

void StackSettings::setStackID(int stackId)
{
    if (m_stackId == stackId)
        return;
    m_stackId = stackId;
    setValue(stackIdValue, stackId);
}

bool StackSettings::isGroupCollapsed(int groupId) const
{
    return m_collapsed.count(groupId) != 0;
}

void StackSettings::setGroupCollasped(int groupId, bool collapsed)
{
    if (!collapsed) {
        removeGroup(groupId);
        return;
    }
    if (!m_collapsed.insert(groupId).second)
        return;
    save(true);
}

void StackSettings::removeGroup(int groupId)
{
    if (m_collapsed.erase(groupId) == 0)
        return;
    save(true);
}

void StackSettings::loadFromSettings()
{
    QVariant const stackId = getValue(stackIdValue, QVariant());
    if (stackId.userType() == QMetaType::Int)
        m_stackId = stackId.toInt();
    m_collapsed = storedGroups(getValue(collapsedGroupsValue, QVariant()));
    // Groups of packs that are gone are dropped; without a catalogue nothing is known to be gone.
    core::facade::EffectCatalog const* const catalog = m_engine ? &m_engine->effectCatalog() : nullptr;
    if (!catalog || !catalog->isAvailable())
        return;
    std::set<int> packs;
    for (core::facade::EffectPackRecord const& pack : catalog->packs())
        packs.insert(pack.id);
    for (auto group = m_collapsed.begin(); group != m_collapsed.end();)
        group = packs.count(*group) ? std::next(group) : m_collapsed.erase(group);
}

bool StackSettings::saveToSettings(bool full)
{
    if (!full)
        return true;
    QStringList groups;
    for (int const group : m_collapsed)
        groups << QString::number(group);
    // The stack and its groups are written together or not at all.
    TransactionGuard transaction;
    if (!transaction.isOpen())
        return false;
    bool const stack = setValue(stackIdValue, m_stackId);
    bool const collapsed = setValue(collapsedGroupsValue, groups);
    return stack && collapsed && transaction.commit();
}

Settings::Settings(core::facade::Facades* engine) : m_engine(engine) {}

Settings::~Settings() = default;

bool Settings::sortByZOrder() const
{
    return m_sortByZOrder;
}

void Settings::setSortByZOrder(bool byZOrder)
{
    if (m_sortByZOrder == byZOrder)
        return;
    m_sortByZOrder = byZOrder;
    setValue(sortByZOrderValue, byZOrder);
}

std::shared_ptr<StackSettings> Settings::stackSettings(int stackKey)
{
    if (stackKey < 0)
        return nullptr;
    std::shared_ptr<StackSettings>& held = m_stacks[stackKey];
    if (!held) {
        held = std::make_shared<StackSettings>(m_engine);
        // Writing the ID makes its store object; the list of stacks is linked at once, nothing else is written.
        held->setStackID(stackKey);
        save(false);
    }
    return held;
}

std::set<int> Settings::enumerateStackIDs() const
{
    return m_engine ? m_engine->effectCatalog().allStackStoreKeys() : std::set<int>();
}

void Settings::loadFromSettings()
{
    QVariant const sort = getValue(sortByZOrderValue, QVariant());
    if (sort.userType() == QMetaType::Bool)
        m_sortByZOrder = sort.toBool();
    // Each child with the stack it belongs to when its own value does not say (-1: it does).
    std::vector<std::pair<int, int>> children;
    for (int const child : getObjectsID(stackSettingsField))
        children.emplace_back(child, -1);
    if (children.empty()) {
        for (auto const& [field, ids] : getChildrens()) {
            bool number = false;
            int const stackId = field.startsWith(earlierStackFieldPrefix)
                                    ? field.mid(earlierStackFieldPrefix.size()).toInt(&number, 10)
                                    : -1;
            if (number && !ids.isEmpty())
                children.emplace_back(ids.front(), stackId);
        }
    }
    std::set<int> const live = enumerateStackIDs();
    m_stacks.clear();
    for (auto const& [child, earlierStackId] : children) {
        if (child < 0)
            continue;
        auto stack = std::make_shared<StackSettings>(m_engine);
        stack->load(child);
        // Written now: the next save links the child under the list, away from its earlier field.
        if (stack->stackID() < 0 && earlierStackId >= 0)
            stack->setStackID(earlierStackId);
        int const stackId = stack->stackID();
        // A stack that is gone is forgotten: its store object loses its link at the next save. Without an engine
        // nothing is known to be gone.
        if (stackId < 0 || (m_engine && live.count(stackId) == 0))
            continue;
        m_stacks[stackId] = std::move(stack);
    }
}

bool Settings::saveToSettings(bool full)
{
    QVector<int> ids;
    bool saved = true;
    for (auto const& [stackId, stack] : m_stacks) {
        if (!stack)
            continue;
        saved = stack->save(full) && saved;
        ids << stack->ID();
    }
    if (!saved)
        return false;
    bool const linked = setObjectsID(stackSettingsField, ids, false);
    if (linked && full)
        return setValue(sortByZOrderValue, m_sortByZOrder);
    return linked;
}

} // namespace ui::settings::effects
