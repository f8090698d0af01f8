#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QObject>

#include <map>
#include <memory>
#include <set>

namespace ui::settings::effects {

// The groups of one effect stack that the selected-effects list shows folded, by group ID.
class StackSettings : public ui::common::AppSettingsObject
{
public:
    StackSettings();
    ~StackSettings() override;

    bool isGroupCollapsed(int groupId) const;
    // Folding adds the group and saves; unfolding does what removeGroup does. A group already so changes nothing.
    void setGroupCollasped(int groupId, bool collapsed);
    // Takes the group out of the folded ones and saves; nothing when it is not among them.
    void removeGroup(int groupId);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    std::set<int> m_collapsed;
};

// The effects panel's own state: the selected-effects list's order and each stack's folded groups.
class Settings : public ui::common::AppSettingsObject
{
public:
    Settings();
    ~Settings() override;

    // True (the stack's own order) until the user chose sorting by name.
    bool sortByZOrder() const;
    // A different value is stored at once; the same one changes nothing.
    void setSortByZOrder(bool byZOrder);

    // The settings of the stack whose store key (the stack's own ID in the settings store, which stays from one run
    // to the next) is given, made and saved on first request; null for a negative key. Owned by this object.
    StackSettings* stackSettings(int stackKey);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    bool m_sortByZOrder = true;
    std::map<int, std::unique_ptr<StackSettings>> m_stacks;
};

} // namespace ui::settings::effects
