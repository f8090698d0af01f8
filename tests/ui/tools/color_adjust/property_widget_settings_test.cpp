// The selection panels' stored state as the interface's settings root holds it: bound under the root and loaded when
// the root is made, so that what a panel stores at once is read by the next run also when this one ends without
// saving the root; the effects panel's list order and each stack's folded groups, with damaged values read as their
// defaults.

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "ui/settings/effects_settings.h"
#include "ui/settings/property_widget_settings.h"
#include "ui/settings/settings.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::settings::PropertyWidgetSettings;

// Writes a value of one store object directly, as another program version or a damaged file would have left it.
class RawObject : public core::AppSettingsObject
{
public:
    explicit RawObject(int id) { setID(id); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

QString query(QString const& sql)
{
    return test_support::sqliteQuery(core::misc::settingsPath(), sql);
}

// The store objects linked under the root's object by that field name.
QString linkedUnderRoot(QString const& field)
{
    return query(QStringLiteral("SELECT count(*) FROM object c JOIN object s ON c.parent_id = s.id JOIN object u ON "
                                "s.parent_id = u.id WHERE c.field_name = '%1' AND s.field_name = "
                                "'settings/ui_settings' AND u.field_name = 'ui_root';")
                     .arg(field));
}

// Runs of the program, each making the root from the store; a run "ends" by dropping the root, saved or not.
class PropertyWidgetState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run = std::make_unique<ui::settings::Settings>();
        // The tests of a program share their store: each starts from the defaults.
        panels()->setColorAdjustPresets({});
        effects().setSortByZOrder(true);
    }
    void TearDown() override { run.reset(); }

    // The next run, after this one ended without saving the root (a crash, a kill).
    void nextRunAfterAnAbruptEnd()
    {
        run.reset();
        run = std::make_unique<ui::settings::Settings>();
    }

    PropertyWidgetSettings* panels() const { return run->propertyWidgetSettings(); }
    ui::settings::effects::Settings& effects() const { return *panels()->effectsSettings(); }

    std::unique_ptr<ui::settings::Settings> run;
};

TEST_F(PropertyWidgetState, IsLinkedUnderTheRootAsSoonAsTheRootIsMade)
{
    EXPECT_EQ(linkedUnderRoot(QStringLiteral("property_widget_settings")), QStringLiteral("1"));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM object c JOIN object p ON c.parent_id = p.id WHERE "
                                   "c.field_name = 'ui_video_effects_settings' AND p.field_name = 'property_widget_settings';")),
              QStringLiteral("1"));
    // Making the root again links nothing more.
    nextRunAfterAnAbruptEnd();
    EXPECT_EQ(linkedUnderRoot(QStringLiteral("property_widget_settings")), QStringLiteral("1"));
}

TEST_F(PropertyWidgetState, WhatThePanelsStoreAtOnceOutlivesARunThatEndsWithoutSaving)
{
    QMap<QString, QVariant> const presets{{QStringLiteral("3"), 1}, {QStringLiteral("7"), 2}};
    panels()->setColorAdjustPresets(presets);
    effects().setSortByZOrder(false);
    auto const stack = effects().stackSettings(41);
    ASSERT_NE(stack, nullptr);
    stack->setGroupCollasped(5, true);
    stack->setGroupCollasped(9, true);

    nextRunAfterAnAbruptEnd();
    EXPECT_EQ(panels()->colorAdjustPresets(), presets);
    EXPECT_FALSE(effects().sortByZOrder());
    auto const again = effects().stackSettings(41);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isGroupCollapsed(5));
    EXPECT_TRUE(again->isGroupCollapsed(9));
    EXPECT_FALSE(again->isGroupCollapsed(6));
    EXPECT_FALSE(effects().stackSettings(42)->isGroupCollapsed(5)) << "another stack has groups of its own";

    // An empty map replaces the stored one.
    panels()->setColorAdjustPresets({});
    nextRunAfterAnAbruptEnd();
    EXPECT_TRUE(panels()->colorAdjustPresets().isEmpty());
}

TEST_F(PropertyWidgetState, GroupsFoldAndUnfoldAndOnlyChangesAreWritten)
{
    auto stack = effects().stackSettings(7);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(effects().stackSettings(-1), nullptr) << "a stack not yet in the store has no settings";
    EXPECT_EQ(effects().stackSettings(7), stack) << "one object per stack";

    struct Step
    {
        char const* name;
        int group;
        // 1 fold, 0 unfold, -1 removeGroup.
        int action;
        bool collapsed;
    };
    Step const steps[] = {
        {"fold", 3, 1, true},
        {"fold again", 3, 1, true},
        {"unfold", 3, 0, false},
        {"unfold again", 3, 0, false},
        {"fold another", 4, 1, true},
        {"remove it", 4, -1, false},
        {"remove a group never folded", 8, -1, false},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.action < 0)
            stack->removeGroup(step.group);
        else
            stack->setGroupCollasped(step.group, step.action == 1);
        EXPECT_EQ(stack->isGroupCollapsed(step.group), step.collapsed);
        nextRunAfterAnAbruptEnd();
        EXPECT_EQ(effects().stackSettings(7)->isGroupCollapsed(step.group), step.collapsed);
        stack = effects().stackSettings(7);
    }
}

TEST_F(PropertyWidgetState, TheListOrderIsWrittenOnlyWhenItChanges)
{
    EXPECT_TRUE(effects().sortByZOrder());
    QString const rows = QStringLiteral("SELECT count(*) FROM value WHERE name = 'sort_effects_by_z_order';");
    QString const before = query(rows);
    effects().setSortByZOrder(true);
    EXPECT_EQ(query(rows), before) << "the default again is not written";
    effects().setSortByZOrder(false);
    EXPECT_EQ(query(QStringLiteral("SELECT hex(data) FROM value WHERE name = 'sort_effects_by_z_order';")),
              QStringLiteral("000000010000"));
    effects().setSortByZOrder(true);
    nextRunAfterAnAbruptEnd();
    EXPECT_TRUE(effects().sortByZOrder());
}

// The titles panel's fold states are a vector of (title, expanded) pairs inside the stored map: they come back whole
// and in order, and the confirmation flag for removing a saved theme starts true and keeps what was set.
TEST_F(PropertyWidgetState, TitleFoldStatesAndTheRemovalQuestionOutliveARun)
{
    EXPECT_TRUE(panels()->showDeleteTitlePresetDialog());
    ui::settings::VideoBoxesPresets const live{{7, true}, {3, false}, {12, true}};
    ui::settings::VideoBoxesPresets const global{{1, false}};
    QMap<QString, QVariant> presets;
    presets.insert(QStringLiteral("2"), QVariant::fromValue(live));
    presets.insert(QStringLiteral("9"), QVariant::fromValue(global));
    ASSERT_TRUE(panels()->setLowerThirdPresets(presets));
    ASSERT_TRUE(panels()->setShowDeleteTitlePresetDialog(false));

    nextRunAfterAnAbruptEnd();
    QMap<QString, QVariant> const back = panels()->lowerThirdPresets();
    ASSERT_EQ(back.keys(), presets.keys());
    ASSERT_TRUE(back.value(QStringLiteral("2")).canConvert<ui::settings::VideoBoxesPresets>());
    EXPECT_EQ(back.value(QStringLiteral("2")).value<ui::settings::VideoBoxesPresets>(), live);
    EXPECT_EQ(back.value(QStringLiteral("9")).value<ui::settings::VideoBoxesPresets>(), global);
    EXPECT_FALSE(panels()->showDeleteTitlePresetDialog());

    ASSERT_TRUE(panels()->setShowDeleteTitlePresetDialog(true));
    ASSERT_TRUE(panels()->setLowerThirdPresets({}));
    nextRunAfterAnAbruptEnd();
    EXPECT_TRUE(panels()->lowerThirdPresets().isEmpty());
    EXPECT_TRUE(panels()->showDeleteTitlePresetDialog());
}

// Values of the wrong type in the store read as the defaults.
TEST_F(PropertyWidgetState, DamagedValuesReadAsTheDefaults)
{
    RawObject panelsObject(panels()->ID());
    ASSERT_GE(panelsObject.ID(), 0);
    ASSERT_TRUE(panelsObject.setValue(QStringLiteral("color_adjust_presets"), QStringLiteral("not a map")));
    ASSERT_TRUE(panelsObject.setValue(QStringLiteral("lower_third_presets"), QStringLiteral("not a map")));
    ASSERT_TRUE(panelsObject.setValue(QStringLiteral("show_delete_title_preset_dialog"), QStringLiteral("no")));
    RawObject effectsObject(effects().ID());
    ASSERT_GE(effectsObject.ID(), 0);
    ASSERT_TRUE(effectsObject.setValue(QStringLiteral("sort_effects_by_z_order"), QStringLiteral("false")));
    auto const stack = effects().stackSettings(12);
    ASSERT_NE(stack, nullptr);
    RawObject stackObject(stack->ID());
    ASSERT_TRUE(stackObject.setValue(QStringLiteral("collapsed_groups"),
                                     QVariantList{QVariant(2), QVariant(QStringLiteral("x")), QVariant(4)}));

    nextRunAfterAnAbruptEnd();
    EXPECT_TRUE(panels()->colorAdjustPresets().isEmpty());
    EXPECT_TRUE(panels()->lowerThirdPresets().isEmpty());
    EXPECT_TRUE(panels()->showDeleteTitlePresetDialog());
    EXPECT_TRUE(effects().sortByZOrder());
    EXPECT_TRUE(effects().stackSettings(12)->isGroupCollapsed(2));
    EXPECT_TRUE(effects().stackSettings(12)->isGroupCollapsed(4));
}

} // namespace
