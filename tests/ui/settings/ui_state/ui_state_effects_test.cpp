// The effects panel's stored state on a real engine: a stack's settings are made and linked on the first request,
// its folded groups stored as ascending decimal strings (read with Python's struct), groups of packs that are gone
// and stacks that are gone forgotten at the next load.

#include "core/facade/effect_catalog.h"
#include "core/facade/facades.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "tests/support/test_main.h"
#include "tests/ui/settings/ui_state/ui_state_fixture.h"
#include "ui/settings/effects_settings.h"
#include "ui/settings/property_widget_settings.h"

#include <QSharedPointer>
#include <QStringList>

#include <algorithm>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace ui_state_test {
namespace {

using ui::settings::effects::StackSettings;

class UiStateEffects : public UiStateEngine
{
protected:
    void SetUp() override
    {
        UiStateEngine::SetUp();
        ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
        ASSERT_TRUE(facades().effectCatalog().isAvailable());
        core::video::box::ICollection* const boxes = root->video()->boxCollection();
        box = boxes->boxByID(boxes->liveBoxID());
        ASSERT_NE(box, nullptr);
    }

    void TearDown() override
    {
        object.reset();
        UiStateEngine::TearDown();
    }

    // A new effect stack object in the live scene; the store key of its stack.
    int addStack()
    {
        std::set<int> const before = facades().effectCatalog().allStackStoreKeys();
        object.reset(box->createObjectItem(core::video::IObjectItem::Type::EffectStack, true));
        if (!object)
            return -1;
        box->objectList()->appendObject(object);
        std::set<int> after = facades().effectCatalog().allStackStoreKeys();
        for (int const key : before)
            after.erase(key);
        return after.size() == 1 ? *after.begin() : -1;
    }

    ui::settings::effects::Settings& effects() const { return *state()->propertyWidgetSettings()->effectsSettings(); }

    core::video::box::IBox* box = nullptr;
    QSharedPointer<core::video::IObjectItem> object;
};

TEST_F(UiStateEffects, StackSettingsLiveAsLongAsTheirStackAndPacks)
{
    int const effectsId = effects().ID();
    ASSERT_GT(effectsId, 0) << "linked under the selection panels' state at once";
    QString const field = QStringLiteral("video_effects_stack_settings");
    EXPECT_TRUE(effects().sortByZOrder());

    EXPECT_EQ(effects().stackSettings(-1), nullptr);
    EXPECT_EQ(linkCount(effectsId, field), QStringLiteral("0"));

    int const key = addStack();
    ASSERT_GT(key, 0);
    // A marker shows whether the request writes the list order: a write would replace it.
    ASSERT_TRUE(RawObject(effectsId).setValue(QStringLiteral("sort_effects_by_z_order"), QStringLiteral("marker")));
    std::shared_ptr<StackSettings> stack = effects().stackSettings(key);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(effects().stackSettings(key), stack) << "one object per stack";
    EXPECT_EQ(stack->stackID(), key);
    int const stackObject = stack->ID();
    EXPECT_EQ(linkCount(effectsId, field), QStringLiteral("1")) << "linked at once";
    EXPECT_EQ(decodedValue(stackObject, QStringLiteral("video_effects_stack_id")), QString::number(key));
    EXPECT_EQ(decodedValue(effectsId, QStringLiteral("sort_effects_by_z_order")), QStringLiteral("marker"))
        << "the order is not written";

    // Two packs of the catalogue, and groups that are no pack, folded out of order.
    int const meadow = facades().effectCatalog().createPack(QStringLiteral("Meadow"));
    int const forest = facades().effectCatalog().createPack(QStringLiteral("Forest"));
    ASSERT_GE(meadow, 0);
    ASSERT_GE(forest, 0);
    std::vector<int> folded{forest, 10, meadow, 9};
    for (int const group : folded)
        stack->setGroupCollasped(group, true);
    std::sort(folded.begin(), folded.end());
    QStringList decimals;
    for (int const group : folded)
        decimals << QString::number(group);
    EXPECT_EQ(decodedValue(stackObject, QStringLiteral("collapsed_groups")), decimals.join(QLatin1Char(',')));

    // Calls that change nothing save nothing: a marker in the store stays.
    ASSERT_TRUE(RawObject(stackObject).setValue(QStringLiteral("collapsed_groups"), QStringList{QStringLiteral("-7")}));
    struct NoChange
    {
        char const* name;
        int group;
        int action; // 1 fold, 0 unfold, -1 remove
    };
    NoChange const calls[] = {
        {"fold a folded group", meadow, 1}, {"unfold an open group", 12345, 0}, {"remove an open group", 54321, -1}};
    for (NoChange const& call : calls) {
        SCOPED_TRACE(call.name);
        if (call.action < 0)
            stack->removeGroup(call.group);
        else
            stack->setGroupCollasped(call.group, call.action == 1);
        EXPECT_EQ(decodedValue(stackObject, QStringLiteral("collapsed_groups")), QStringLiteral("-7"));
    }

    // The next run keeps the packs' groups only.
    stack.reset();
    nextRun();
    stack = effects().stackSettings(key);
    EXPECT_EQ(stack->ID(), stackObject);
    EXPECT_TRUE(stack->isGroupCollapsed(meadow));
    EXPECT_TRUE(stack->isGroupCollapsed(forest));
    EXPECT_FALSE(stack->isGroupCollapsed(9));
    EXPECT_FALSE(stack->isGroupCollapsed(10));

    // The stack leaves its scene: the next load forgets it, the save after unlinks its object and keeps it.
    stack.reset();
    box->objectList()->deleteObject(object);
    object.reset();
    nextRun();
    effects();
    EXPECT_EQ(linkCount(effectsId, field), QStringLiteral("1")) << "not before the next save";
    nextRun();
    EXPECT_EQ(linkCount(effectsId, field), QStringLiteral("0"));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM object WHERE id = %1;").arg(stackObject)),
              QStringLiteral("1"));
}

// A store of an earlier version linked the effects panel's state under "effects_settings" and each stack's under
// "stack_<stack>", with no stack ID inside: it is read, and moved to the fields of today by the next save.
TEST_F(UiStateEffects, TheEarlierLayoutIsReadAndMoved)
{
    int const propertyId = state()->propertyWidgetSettings()->ID();
    int const effectsId = effects().ID();
    int const key = addStack();
    ASSERT_GT(key, 0);
    int const meadow = facades().effectCatalog().createPack(QStringLiteral("Meadow"));
    ASSERT_GE(meadow, 0);
    nextRun();

    test_support::sqlite3Cli(core::misc::settingsPath().toStdString(),
                             QStringLiteral("UPDATE object SET field_name = 'effects_settings' WHERE id = %1;")
                                 .arg(effectsId)
                                 .toStdString());
    ASSERT_TRUE(RawObject(effectsId).setValue(QStringLiteral("sort_effects_by_z_order"), false));
    RawObject earlierStack(-1);
    ASSERT_TRUE(earlierStack.setValue(QStringLiteral("collapsed_groups"), QVariantList{QVariant(meadow)}));
    ASSERT_TRUE(RawObject(effectsId).setObjectID(QStringLiteral("stack_%1").arg(key), earlierStack.ID(), false));

    EXPECT_EQ(effects().ID(), effectsId);
    EXPECT_FALSE(effects().sortByZOrder());
    std::shared_ptr<StackSettings> const stack = effects().stackSettings(key);
    EXPECT_EQ(stack->ID(), earlierStack.ID());
    EXPECT_EQ(stack->stackID(), key);
    EXPECT_TRUE(stack->isGroupCollapsed(meadow));

    nextRun();
    EXPECT_EQ(linkCount(propertyId, QStringLiteral("ui_video_effects_settings")), QStringLiteral("1"));
    EXPECT_EQ(linkCount(propertyId, QStringLiteral("effects_settings")), QStringLiteral("0"));
    EXPECT_EQ(linkCount(effectsId, QStringLiteral("video_effects_stack_settings")), QStringLiteral("1"));
    EXPECT_EQ(linkCount(effectsId, QStringLiteral("stack_%1").arg(key)), QStringLiteral("0"));
    EXPECT_EQ(decodedValue(earlierStack.ID(), QStringLiteral("collapsed_groups")), QString::number(meadow));
}

// A sort flag of another type reads as the default; a change is written at once, the same value not again.
TEST_F(UiStateEffects, TheSortFlagIsWrittenOnlyWhenItChanges)
{
    int const effectsId = effects().ID();
    // The tests of the suite share their store: this one starts from the default.
    effects().setSortByZOrder(true);
    ASSERT_TRUE(RawObject(effectsId).setValue(QStringLiteral("sort_effects_by_z_order"), QStringLiteral("marker")));
    effects().setSortByZOrder(true);
    EXPECT_EQ(decodedValue(effectsId, QStringLiteral("sort_effects_by_z_order")), QStringLiteral("marker"));
    effects().setSortByZOrder(false);
    EXPECT_EQ(storedHex(effectsId, QStringLiteral("sort_effects_by_z_order")), QStringLiteral("000000010000"));
    nextRun();
    EXPECT_FALSE(effects().sortByZOrder());
    nextRun();
    ASSERT_TRUE(RawObject(effectsId).setValue(QStringLiteral("sort_effects_by_z_order"), QStringLiteral("false")));
    EXPECT_TRUE(effects().sortByZOrder());
}

} // namespace
} // namespace ui_state_test
