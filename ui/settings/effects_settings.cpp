#include "ui/settings/effects_settings.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace ui::settings::effects {

namespace {

QString const collapsedGroupsValue = QStringLiteral("collapsed_groups");
QString const sortByZOrderValue = QStringLiteral("sort_effects_by_z_order");

QString stackField(int stackKey)
{
    return QStringLiteral("stack_") + QString::number(stackKey);
}

} // namespace

StackSettings::StackSettings() = default;

StackSettings::~StackSettings() = default;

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
    m_collapsed.clear();
    QVariant const value = getValue(collapsedGroupsValue, QVariant());
    if (value.userType() != QMetaType::QVariantList)
        return;
    // Entries that are no number came from elsewhere and are passed over.
    for (QVariant const& entry : value.toList())
        if (entry.userType() == QMetaType::Int)
            m_collapsed.insert(entry.toInt());
}

bool StackSettings::saveToSettings(bool full)
{
    if (!full)
        return true;
    QVariantList list;
    for (int const group : m_collapsed)
        list << QVariant(group);
    return setValue(collapsedGroupsValue, list);
}

Settings::Settings() = default;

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

StackSettings* Settings::stackSettings(int stackKey)
{
    if (stackKey < 0)
        return nullptr;
    auto const known = m_stacks.find(stackKey);
    if (known != m_stacks.end())
        return known->second.get();
    auto made = std::make_unique<StackSettings>();
    int const stored = getObjectID(stackField(stackKey));
    if (stored >= 0) {
        made->load(stored);
    } else if (made->save(true)) {
        // Linked at once, so that the next run finds it whatever happens to this one.
        setObjectID(stackField(stackKey), made->ID(), false);
    }
    return m_stacks.emplace(stackKey, std::move(made)).first->second.get();
}

void Settings::loadFromSettings()
{
    // The stacks asked for before are read again on their next request.
    m_stacks.clear();
    QVariant const value = getValue(sortByZOrderValue, QVariant());
    m_sortByZOrder = value.userType() == QMetaType::Bool ? value.toBool() : true;
}

bool Settings::saveToSettings(bool full)
{
    bool saved = true;
    for (auto const& [key, stack] : m_stacks)
        saved = stack->save(full) && saved;
    if (full)
        saved = setValue(sortByZOrderValue, m_sortByZOrder) && saved;
    return saved;
}

} // namespace ui::settings::effects
