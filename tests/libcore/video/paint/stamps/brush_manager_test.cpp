/*
 * Checks that the pen presets held by BrushManager survive a restart of the program. The manager
 * is one object per process, so a restart cannot be played inside one test: the PenPresets fixture
 * runs the Child tests by name, each against the same temporary folder, and each leaves in the
 * store what the next one expects. Their order within a scenario therefore matters. The Child
 * tests carry the DISABLED_ prefix, which keeps them out of an ordinary run. The stream test needs
 * no child and exercises the PenSettings operators directly.
 */
#include "libcore/video/paint/brush_manager.h"

#include "libcore/misc/storage_location.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"

#include <QColor>
#include <QDataStream>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using core::video::BrushManager;
using core::video::PenSettings;
using core::video::PenSettingsMap;

namespace brush_manager_test {

// The stored presets as the store file holds them, read by sqlite3 behind the manager's back.
QString storedPresets()
{
    // The row id and the hex of the data come back as one text, so comparing two results shows
    // whether the stored bytes changed without decoding them.
    return test_support::sqliteQuery(
        core::misc::settingsPath(),
        QStringLiteral("SELECT value.id || ':' || hex(value.data) FROM value JOIN object ON value.object_id = object.id"
                       " WHERE object.field_name = 'brush_settings' AND object.parent_id = 0"
                       " AND value.name = 'pen_settings';"));
}

void expectPreset(PenSettingsMap const& presets, int id, QColor const& color, double weight)
{
    // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
    ASSERT_TRUE(presets.contains(id)) << id;
    EXPECT_EQ(presets[id].color, color) << id;
    EXPECT_EQ(presets[id].weight, weight) << id;
    EXPECT_FALSE(presets[id].flag) << id;
}

// Each scenario runs its starts of the program on a data folder of its own, so the one manager of each start
// begins from what the earlier starts stored.
class PenPresets : public ::testing::Test
{
protected:
    void run(char const* child) { test_support::runChild(child, QString::fromStdString(home.str())); }
    test_support::TempFolder home;
};

TEST_F(PenPresets, AreKeptAcrossStartsAndNumberedAgain)
{
    // The first start ends with presets 1, 3 and 4 in the store; the restart must find them as 1,
    // 2 and 3.
    run("PenPresetsFirstStart");
    run("PenPresetsRestart");
}

TEST_F(PenPresets, StoredValuesOfOtherKindsGiveNoPresets)
{
    // The second child reads the two presets that the first one adds after meeting the foreign
    // value.
    run("PenPresetsForeignValue");
    run("PenPresetsOddWeight");
}

TEST(PenSettingsStream, WritesColourWeightAndFlagInOrder)
{
    PenSettings const preset{QColor(10, 20, 30, 40), 7.5, false};
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << preset;
    }
    QByteArray expected;
    {
        // The expected bytes come from streaming the three fields one by one with the same default
        // stream version, so the check pins order and types without spelling out Qt's encoding.
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << QColor(10, 20, 30, 40) << 7.5 << false;
    }
    EXPECT_EQ(bytes, expected);

    PenSettings read;
    QDataStream in(bytes);
    in >> read;
    EXPECT_EQ(read.color, preset.color);
    EXPECT_EQ(read.weight, 7.5);
    EXPECT_FALSE(read.flag);

    // A cut record leaves the value as it was.
    PenSettings cut;
    // The flag takes one byte, so cutting three also cuts into the weight. The colour is still
    // complete in the stream, yet it must not reach the value: a record is taken whole or not at
    // all.
    QDataStream shortStream(bytes.left(bytes.size() - 3));
    shortStream >> cut;
    EXPECT_FALSE(cut.color.isValid());
    EXPECT_TRUE(cut.flag);
}

TEST(Child, DISABLED_PenPresetsFirstStart)
{
    BrushManager& manager = BrushManager::instance();
    EXPECT_TRUE(manager.allPenSettings().isEmpty());
    QSignalSpy added(&manager, &BrushManager::penSettingsAdded);
    QSignalSpy removed(&manager, &BrushManager::penSettingsRemoved);

    manager.addPenSettings(Qt::red, 3);
    manager.addPenSettings(Qt::blue, 12.5);
    manager.addPenSettings(Qt::blue, 12.5);
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added.at(1).at(0).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(added.at(1).at(1).toDouble(), 12.5);
    PenSettingsMap presets = manager.allPenSettings();
    EXPECT_EQ(presets.keys(), (QList<int>{1, 2, 3})) << "the same pen twice is two presets";
    expectPreset(presets, 1, Qt::red, 3);

    // An unknown id yields a default PenSettings, whose flag is true, whereas added presets have
    // it false.
    PenSettings const none = manager.penSettings(9);
    EXPECT_FALSE(none.color.isValid());
    EXPECT_EQ(none.weight, 0.0);
    EXPECT_TRUE(none.flag);

    manager.addPenSettings(Qt::green, 1);
    manager.removePenSettings(2);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 2);

    // Nothing to remove: no signal and no write. A marker put into the store behind the manager's back would be
    // replaced by any save.
    ASSERT_FALSE(storedPresets().isEmpty());
    ASSERT_FALSE(storedPresets().startsWith("<sqlite3 failed"));
    test_support::StoredValues values(QStringLiteral("brush_settings"));
    ASSERT_TRUE(values.setValue(QStringLiteral("pen_settings"), QStringLiteral("marker")));
    QString const marked = storedPresets();
    manager.removePenSettings(2);
    manager.removePenSettings(42);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(storedPresets(), marked);
    EXPECT_EQ(values.getValue(QStringLiteral("pen_settings")).toString(), "marker");
    ASSERT_TRUE(manager.saveToSettings(false));
    EXPECT_NE(storedPresets(), marked) << "the marker is seen to be replaced by a save";

    // Identifiers only grow while the program runs.
    manager.addPenSettings(Qt::black, 2);
    // Id 2 is free again after its removal, but the new preset gets 5.
    EXPECT_EQ(manager.allPenSettings().keys(), (QList<int>{1, 3, 4, 5}));
    // Taking 5 out again leaves red, blue and green in the store, which is what the restart child
    // checks.
    manager.removePenSettings(5);
}

TEST(Child, DISABLED_PenPresetsRestart)
{
    PenSettingsMap const presets = BrushManager::instance().allPenSettings();
    ASSERT_EQ(presets.keys(), (QList<int>{1, 2, 3}));
    expectPreset(presets, 1, Qt::red, 3);
    expectPreset(presets, 2, Qt::blue, 12.5);
    expectPreset(presets, 3, Qt::green, 1);

    // Numbering goes on from the three loaded presets, so the next id is 4.
    BrushManager::instance().addPenSettings(Qt::white, 4);
    EXPECT_EQ(BrushManager::instance().allPenSettings().lastKey(), 4);
}

TEST(Child, DISABLED_PenPresetsForeignValue)
{
    // Written before the manager exists, as an older or a damaged store might hold it.
    {
        test_support::StoredValues values(QStringLiteral("brush_settings"));
        ASSERT_TRUE(values.setValue(QStringLiteral("pen_settings"), QStringLiteral("red, 3")));
    }
    EXPECT_TRUE(BrushManager::instance().allPenSettings().isEmpty());
    // The next start must read this weight as 0.0, and the preset after it must be unharmed.
    BrushManager::instance().addPenSettings(Qt::red, std::numeric_limits<double>::quiet_NaN());
    BrushManager::instance().addPenSettings(Qt::cyan, 5);
}

TEST(Child, DISABLED_PenPresetsOddWeight)
{
    PenSettingsMap const presets = BrushManager::instance().allPenSettings();
    ASSERT_EQ(presets.size(), 2);
    expectPreset(presets, 1, Qt::red, 0.0);
    expectPreset(presets, 2, Qt::cyan, 5);
}

} // namespace brush_manager_test
