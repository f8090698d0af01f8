#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <map>
#include <memory>
#include <set>

namespace core::facade {
class Facades;
}

namespace ui::settings::effects {

// The groups (effect packs, by pack ID) of one effect stack that the selected-effects list shows folded, and the
// stack it belongs to, named by the stack's own ID in the settings store.
class StackSettings : public ui::common::AppSettingsObject
{
public:
    // The engine names the packs that still exist, so that a folded group of a removed pack is forgotten at load;
    // without it (a panel built alone) every stored group is kept.
    explicit StackSettings(core::facade::Facades* engine = nullptr);
    ~StackSettings() override;

    // -1 until set. A different ID is written at once ("video_effects_stack_id"); the same one changes nothing.
    int stackID() const;
    void setStackID(int stackId);

    bool isGroupCollapsed(int groupId) const;
    // Folding adds the group and saves; unfolding does what removeGroup does. A group already so changes nothing.
    void setGroupCollasped(int groupId, bool collapsed);
    // Takes the group out of the folded ones and saves; nothing when it is not among them.
    void removeGroup(int groupId);

    void loadFromSettings() override;
    // With full false nothing is written; otherwise the stack's ID and its folded groups, in one transaction.
    bool saveToSettings(bool full) override;

private:
    core::facade::Facades* const m_engine;
    int m_stackId = -1;
    std::set<int> m_collapsed;
};

// The effects panel's own state: the selected-effects list's order and each stack's folded groups. A child of the
// selection panels' state, which binds, loads and saves it with itself.
class Settings : public ui::common::AppSettingsObject
{
public:
    // The engine names the effect stacks the scenes hold now, so that the state of a stack that is gone is forgotten
    // at load; without it (a panel built alone) every stored stack is kept.
    explicit Settings(core::facade::Facades* engine = nullptr);
    ~Settings() override;

    // True (the stack's own order) until the user chose sorting by name.
    bool sortByZOrder() const;
    // A different value is written at once; the same one changes nothing.
    void setSortByZOrder(bool byZOrder);

    // The settings of the stack whose store key (the stack's own ID in the settings store, which stays from one run
    // to the next) is given. Made on the first request, when its ID is written and it is linked under this object at
    // once; empty for a negative key. Shared with the panel until the next load.
    std::shared_ptr<StackSettings> stackSettings(int stackKey);

    // The store keys of the effect stacks the scenes hold now; empty without an engine.
    std::set<int> enumerateStackIDs() const;

    void loadFromSettings() override;
    // Saves every stack's settings with the same `full` and links them under this object in ascending order of
    // their stack; the list order is written only with full true.
    bool saveToSettings(bool full) override;

private:
    core::facade::Facades* const m_engine;
    bool m_sortByZOrder = true;
    std::map<int, std::shared_ptr<StackSettings>> m_stacks;
};

} // namespace ui::settings::effects
