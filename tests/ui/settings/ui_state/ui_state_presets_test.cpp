// The selection panels' preset maps in the interface's stored state: the titles' and the time panel's entries of
// scenes that are gone, and keys that are no scene ID, are dropped at load while the colour adjustment's and the
// virtual background's are kept whole; the titles' VideoBoxesPresets blob is read with Python's struct, and a
// damaged count of 2^31-1 pairs costs no more memory than the blob holds.

#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "tests/support/test_main.h"
#include "tests/ui/settings/ui_state/ui_state_fixture.h"
#include "ui/settings/property_widget_settings.h"

#include <QBuffer>
#include <QDataStream>
#include <QStringList>

#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace ui_state_test {
namespace {

using ui::settings::VideoBoxesPresets;

class UiStatePresets : public UiStateEngine
{
protected:
    // Two scenes besides the global one: one that stays and one, not live, that goes.
    void makeScenes()
    {
        core::facade::Scenes& scenes = facades().scenes();
        for (int slot = 0; scenes.list().size() < 2 && slot < core::facade::Scenes::slotLimit; ++slot)
            if (scenes.idAt(slot) < 0)
                scenes.add(slot);
        ASSERT_GE(scenes.list().size(), 2u);
        for (core::facade::SceneInfo const& scene : scenes.list()) {
            if (!scene.live && goneId < 0)
                goneId = scene.id;
            else if (keptId < 0)
                keptId = scene.id;
        }
        globalId = scenes.globalID();
        ASSERT_GE(keptId, 0);
        ASSERT_GE(goneId, 0);
        ASSERT_GE(globalId, 0);
    }

    QString kept() const { return QString::number(keptId); }
    QString gone() const { return QString::number(goneId); }
    QString global() const { return QString::number(globalId); }

    int keptId = -1;
    int goneId = -1;
    int globalId = -1;
};

// "key=value" lines in the script's order: by key.
QString linesByKey(QStringList lines)
{
    std::sort(lines.begin(), lines.end(), [](QString const& a, QString const& b) {
        return a.section(QLatin1Char('='), 0, 0) < b.section(QLatin1Char('='), 0, 0);
    });
    return lines.join(QLatin1Char('\n'));
}

QStringList sortedKeys(QMap<QString, QVariant> const& map)
{
    QStringList keys = map.keys();
    keys.sort();
    return keys;
}

TEST_F(UiStatePresets, PresetsOfScenesThatAreGoneAreDroppedAtLoad)
{
    makeScenes();
    SCOPED_TRACE(QStringLiteral("kept %1, gone %2, global %3").arg(kept(), gone(), global()).toStdString());
    VideoBoxesPresets const keptTitles{{7, true}, {3, false}, {-2, true}};
    QMap<QString, QVariant> const titles{
        {kept(), QVariant::fromValue(keptTitles)},
        {gone(), QVariant::fromValue(VideoBoxesPresets{{1, true}})},
        {global(), QVariant::fromValue(VideoBoxesPresets{})},
        {QStringLiteral("abc"), QVariant::fromValue(VideoBoxesPresets{{2, false}})},
        {QStringLiteral(""), QVariant::fromValue(VideoBoxesPresets{{4, false}})},
    };
    QMap<QString, QVariant> const times{
        {kept(), QStringList{QStringLiteral("clock")}},
        {gone(), QStringList{QStringLiteral("timer")}},
        {QStringLiteral("x1"), QStringList{QStringLiteral("stopwatch")}},
    };
    QMap<QString, QVariant> const unpruned{{kept(), 1}, {gone(), 2}, {QStringLiteral("abc"), 0}};
    ui::settings::PropertyWidgetSettings* panels = state()->propertyWidgetSettings();
    ASSERT_TRUE(panels->setLowerThirdPresets(titles));
    ASSERT_TRUE(panels->setTimePanelPresets(times));
    ASSERT_TRUE(panels->setColorAdjustPresets(unpruned));
    ASSERT_TRUE(panels->setVirtualBackgroundPresets(unpruned));
    int const panelsId = panels->ID();

    // The stored form, read without Qt: each key with its pairs.
    QString const expected = linesByKey({QStringLiteral("=4:false"), QStringLiteral("abc=2:false"),
                                         kept() + QStringLiteral("=7:true 3:false -2:true"),
                                         gone() + QStringLiteral("=1:true"), global() + QStringLiteral("=-")});
    EXPECT_EQ(decodedValue(panelsId, QStringLiteral("lower_third_presets")), expected);

    nextRun();
    ASSERT_TRUE(facades().scenes().remove(goneId));
    panels = state()->propertyWidgetSettings();
    QMap<QString, QVariant> const titlesBack = panels->lowerThirdPresets();
    EXPECT_EQ(sortedKeys(titlesBack), sortedKeys({{kept(), 0}, {global(), 0}}));
    EXPECT_EQ(titlesBack.value(kept()).value<VideoBoxesPresets>(), keptTitles);
    EXPECT_TRUE(titlesBack.value(global()).value<VideoBoxesPresets>().isEmpty());
    EXPECT_EQ(sortedKeys(panels->timePanelPresets()), QStringList{kept()});
    EXPECT_EQ(panels->colorAdjustPresets(), unpruned);
    EXPECT_EQ(panels->virtualBackgroundPresets(), unpruned);
    // Only what this run holds changed: the store keeps the dropped entries until the next save.
    EXPECT_TRUE(decodedValue(panelsId, QStringLiteral("lower_third_presets")).contains(QStringLiteral("abc=")));

    nextRun();
    EXPECT_EQ(decodedValue(panelsId, QStringLiteral("lower_third_presets")),
              linesByKey({kept() + QStringLiteral("=7:true 3:false -2:true"), global() + QStringLiteral("=-")}));
    EXPECT_EQ(state()->propertyWidgetSettings()->ID(), panelsId);
}

// The question before removing a title preset: a stored false is read, a missing or mistyped value reads as true.
TEST_F(UiStatePresets, TheTitleRemovalQuestionReadsOnlyAStoredBool)
{
    int const panelsId = state()->propertyWidgetSettings()->ID();
    ASSERT_GE(panelsId, 0);
    struct Case
    {
        char const* name;
        QVariant stored;
        bool asks;
    };
    Case const cases[] = {
        {"false", QVariant(false), false},
        {"text", QVariant(QStringLiteral("false")), true},
        {"number", QVariant(0), true},
        {"true", QVariant(true), true},
    };
    for (Case const& value : cases) {
        SCOPED_TRACE(value.name);
        nextRun();
        ASSERT_TRUE(RawObject(panelsId).setValue(QStringLiteral("show_delete_title_preset_dialog"), value.stored));
        EXPECT_EQ(state()->propertyWidgetSettings()->showDeleteTitlePresetDialog(), value.asks);
    }
    nextRun();
    ASSERT_TRUE(RawObject(panelsId).deleteValue(QStringLiteral("show_delete_title_preset_dialog")));
    EXPECT_TRUE(state()->propertyWidgetSettings()->showDeleteTitlePresetDialog());
}

class UiStatePresetsCount : public UiStateEngine
{
};

QByteArray streamed(std::function<void(QDataStream&)> const& write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    write(stream);
    return bytes;
}

// The stream form read by hand-made bytes: the pairs the data holds are read, the count never sizes the vector.
TEST_F(UiStatePresetsCount, TheCountIsCheckedAgainstTheData)
{
    struct Case
    {
        char const* name;
        QByteArray bytes;
        VideoBoxesPresets expected;
        QDataStream::Status status;
    };
    Case const cases[] = {
        {"2^31-1 claimed, two held",
         streamed([](QDataStream& s) { s << qint32(0x7fffffff) << qint32(7) << true << qint32(3) << false; }),
         {{7, true}, {3, false}},
         QDataStream::ReadPastEnd},
        {"none", streamed([](QDataStream& s) { s << qint32(0); }), {}, QDataStream::Ok},
        {"a negative count",
         streamed([](QDataStream& s) { s << qint32(-5) << qint32(1) << true; }),
         {},
         QDataStream::Ok},
        {"the last pair cut",
         streamed([](QDataStream& s) { s << qint32(2) << qint32(9) << true << qint32(4); }),
         {{9, true}},
         QDataStream::ReadPastEnd},
        {"no count", QByteArray("\0\0", 2), {}, QDataStream::ReadPastEnd},
        {"exact",
         streamed([](QDataStream& s) { s << qint32(1) << qint32(-3) << false; }),
         {{-3, false}},
         QDataStream::Ok},
    };
    for (Case const& value : cases) {
        SCOPED_TRACE(value.name);
        QDataStream in(value.bytes);
        VideoBoxesPresets read;
        in >> read;
        EXPECT_EQ(read, value.expected);
        EXPECT_EQ(in.status(), value.status);
        EXPECT_LE(read.capacity(), 8) << "room made only for what the data holds";
    }
    // Written and read back unchanged, also empty; reading appends.
    for (VideoBoxesPresets const& presets : {VideoBoxesPresets{}, VideoBoxesPresets{{5, true}, {0, false}}}) {
        QByteArray const bytes = streamed([&](QDataStream& s) { s << presets; });
        EXPECT_EQ(bytes.size(), 4 + 5 * presets.size());
        QDataStream in(bytes);
        VideoBoxesPresets read{{1, true}};
        in >> read;
        EXPECT_EQ(read, (VideoBoxesPresets{{1, true}} + presets));
    }
}

// The same damaged count in the store, made by Python: the titles' map reads as none, nothing else is lost.
TEST_F(UiStatePresetsCount, ADamagedCountInTheStoreReadsAsNoTitlePresets)
{
    ui::settings::PropertyWidgetSettings* panels = state()->propertyWidgetSettings();
    QMap<QString, QVariant> const colours{{QStringLiteral("1"), 1}};
    ASSERT_TRUE(panels->setColorAdjustPresets(colours));
    ASSERT_TRUE(
        panels->setLowerThirdPresets({{QStringLiteral("1"), QVariant::fromValue(VideoBoxesPresets{{1, true}})}}));
    int const panelsId = panels->ID();
    nextRun();

    QString const global = QString::number(facades().scenes().globalID());
    QString const blob = storedValuesScript({QStringLiteral("huge-presets"), global});
    ASSERT_FALSE(blob.startsWith(QLatin1Char('<'))) << blob.toStdString();
    test_support::sqlite3Cli(core::misc::settingsPath().toStdString(),
                             QStringLiteral("UPDATE value SET data = X'%1' WHERE object_id = %2 AND name = "
                                            "'lower_third_presets';")
                                 .arg(blob)
                                 .arg(panelsId)
                                 .toStdString());
    EXPECT_TRUE(decodedValue(panelsId, QStringLiteral("lower_third_presets")).startsWith(QStringLiteral("<failed")))
        << "the blob claims more pairs than it holds";

    panels = state()->propertyWidgetSettings();
    EXPECT_TRUE(panels->lowerThirdPresets().isEmpty());
    EXPECT_EQ(panels->colorAdjustPresets(), colours);
}

} // namespace
} // namespace ui_state_test
