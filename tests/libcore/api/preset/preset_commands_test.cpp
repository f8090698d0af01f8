// The preset commands on a real engine root: each is run by calling execute and catching its one result; what it
// changed is read back from the box collection, its stored values and the live frame the engine composes.

#include "libcore/api/commands/preset_commands.h"
#include "libcore/api/results/general_result.h"
#include "libcore/api/results/results.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/transition/transition.h"
#include "tests/libcore/api/preset/preset_test_root.h"
#include "tests/support/pictures.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

VZ_USE_TEST_MAIN(gui_application);

namespace preset_commands_test {

using namespace core::api::commands;
using core::video::box::IBox;
using preset_test_root::collection;
using preset_test_root::presetCount;
using preset_test_root::root;
using preset_test_root::shapePresets;
using Result = QSharedPointer<core::api::results::GeneralResult>;
namespace pip = core::video::pip;

using api_command_test::make;
using api_command_test::widen;

// Runs the command and gives its one result.
Result runFor(QSharedPointer<BaseCommand> const& command, core::Core* core)
{
    Result const result = api_command_test::runOnce(command, core);
    return result ? result : Result::create(command, QStringLiteral("<no result>"));
}

// The error of the command's result ("" for success).
QString run(QSharedPointer<BaseCommand> const& command, core::Core* core)
{
    return runFor(command, core)->error();
}

QString run(QSharedPointer<BaseCommand> const& command)
{
    return run(command, root().root.get());
}

IBox* presetAt(int index)
{
    return collection()->boxAtIndex(std::size_t(index));
}

bool near(QRgb pixel, QColor const& color)
{
    return std::abs(qRed(pixel) - color.red()) < 40 && std::abs(qGreen(pixel) - color.green()) < 40 &&
           std::abs(qBlue(pixel) - color.blue()) < 40;
}

// Live frames until the middle of one shows the colour (or 8 s pass); the last one either way.
QImage liveFrameShowing(QColor const& color)
{
    QImage frame;
    QTest::qWaitFor(
        [&] {
            frame = root().video()->takeSnapshot();
            return !frame.isNull() && near(frame.pixel(frame.width() / 2, frame.height() / 2), color);
        },
        8000);
    return frame;
}

int storedLiveBox()
{
    auto* const stored = dynamic_cast<core::AppSettingsObject*>(collection());
    EXPECT_NE(stored, nullptr);
    return stored ? test_support::StoredVariants(stored->ID()).stored(QStringLiteral("live_video_box")).toInt() : -2;
}

// Waits for a running transition to end, so that the next switch is not ignored.
void waitForLiveBox(int id)
{
    QTest::qWaitFor([&] { return collection()->liveBoxID() == id; }, 8000);
}

// Puts the preset on air once the engine takes a switch again (a running transition ignores it).
void settleOn(int index)
{
    int const id = presetAt(index)->id();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            collection()->cutTo(id);
            return collection()->liveBoxID() == id;
        },
        8000));
}

} // namespace preset_commands_test

using namespace preset_commands_test;

TEST(PresetCommandsLookups, MissingEngineAndMissingPresetsAreRefused)
{
    shapePresets(3);
    QString const internal = QStringLiteral("internal error");
    QString const badBox = QStringLiteral("bad box index");

    // No engine root: every command says "internal error".
    for (auto const& command :
         {make<ClearPreset>(0u, 0u), make<DeletePreset>(0u), make<EditPreset>(0u, QStringLiteral("x"), pip::FreePip),
          make<GetCurrentPreset>(), make<GetPresetState>(0u), make<MakePresetActive>(0u, MakePresetActive::Cut)})
        EXPECT_EQ(run(command, nullptr), internal) << core::api::commandTypeToName(command->commandType());

    // An empty slot, past the last slot, and negative indexes other than the global box's.
    int const live = collection()->liveBoxID();
    for (std::int32_t const missing : {3, 150, 199, 200, 1000, -2, -200}) {
        std::uint64_t const i = widen(missing);
        EXPECT_EQ(run(make<ClearPreset>(i, 0u)), badBox) << missing;
        EXPECT_EQ(run(make<DeletePreset>(i)), badBox) << missing;
        EXPECT_EQ(run(make<GetPresetState>(i)), badBox) << missing;
        EXPECT_EQ(run(make<MakePresetActive>(i, MakePresetActive::Cut)), badBox) << missing;
        EXPECT_EQ(run(make<MakePresetActive>(i, MakePresetActive::Transition)), badBox) << missing;
    }
    EXPECT_EQ(presetCount(), 3);
    EXPECT_EQ(collection()->liveBoxID(), live);
}

TEST(PresetCommandsMakeActive, CutAndTransitionPutThePresetOnAirAndStoreIt)
{
    shapePresets(4, {Qt::red, Qt::green, Qt::blue, Qt::yellow});
    auto* const transition = collection()->transition();
    transition->setType(core::video::transition::Type::Crossfade);
    transition->setDuration(std::chrono::milliseconds(300));

    struct Case
    {
        int index;
        MakePresetActive::EffectType effect;
        QColor color;
        char const* picture;
    };
    for (auto const& c : {Case{2, MakePresetActive::Cut, Qt::blue, "make_preset_active_cut_to_2"},
                          Case{3, MakePresetActive::Cut, Qt::yellow, "make_preset_active_cut_to_3"},
                          Case{1, MakePresetActive::Transition, Qt::green, "make_preset_active_trans_to_1"}}) {
        int const id = presetAt(c.index)->id();
        ASSERT_EQ(run(make<MakePresetActive>(widen(c.index), c.effect)), QString()) << c.picture;
        waitForLiveBox(id);
        EXPECT_EQ(collection()->liveBoxID(), id) << c.picture;
        EXPECT_TRUE(presetAt(c.index)->isLiveBox()) << c.picture;
        EXPECT_EQ(storedLiveBox(), id) << c.picture;
        QImage const frame = liveFrameShowing(c.color);
        test_support::keepPicture(frame, QString::fromLatin1(c.picture));
        ASSERT_FALSE(frame.isNull());
        EXPECT_TRUE(near(frame.pixel(frame.width() / 2, frame.height() / 2), c.color))
            << c.picture << ": " << QColor(frame.pixel(frame.width() / 2, frame.height() / 2)).name().toStdString();

        auto const current =
            runFor(make<GetCurrentPreset>(), root().root.get()).dynamicCast<core::api::results::LivePreset>();
        ASSERT_TRUE(current) << "the live preset comes as its own result kind";
        EXPECT_EQ(current->livePreset(), static_cast<unsigned long>(c.index)) << c.picture;
    }

    // A switch asked for while a transition runs is answered with success and changes nothing.
    settleOn(2);
    transition->setDuration(std::chrono::milliseconds(3000));
    int const first = presetAt(0)->id();
    ASSERT_EQ(run(make<MakePresetActive>(0u, MakePresetActive::Transition)), QString());
    EXPECT_EQ(collection()->liveBoxID(), first);
    EXPECT_EQ(run(make<MakePresetActive>(1u, MakePresetActive::Cut)), QString());
    EXPECT_EQ(collection()->liveBoxID(), first) << "the cut during the transition is ignored";
    transition->setDuration(std::chrono::milliseconds(300));

    // The global box never goes on air; the request still succeeds.
    ASSERT_NE(collection()->globalBox(), nullptr);
    EXPECT_EQ(run(make<MakePresetActive>(widen(-1), MakePresetActive::Cut)), QString());
    EXPECT_EQ(collection()->liveBoxID(), first);
}

TEST(PresetCommandsEdit, CreatesOnlyInTheFirstFreeSlotNamesAndSetsModes)
{
    shapePresets(2);
    QString const badBox = QStringLiteral("bad box index");

    // Past the first free slot, past the last slot: nothing is made anywhere.
    for (std::int32_t const index : {3, 50, 199, 200, 5000, -2}) {
        EXPECT_EQ(run(make<EditPreset>(widen(index), QStringLiteral("Nowhere"), pip::FreePip)), badBox) << index;
        EXPECT_EQ(presetCount(), 2) << index;
    }

    // The first free slot gets a new preset with the name and the mode.
    ASSERT_EQ(run(make<EditPreset>(2u, QStringLiteral("Interview"), pip::VerticallySplitted)), QString());
    ASSERT_EQ(presetCount(), 3);
    IBox* const made = presetAt(2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), QStringLiteral("Interview"));
    EXPECT_EQ(made->pipMode(), pip::VerticallySplitted);

    // An empty name keeps the name; the mode the box has already is accepted.
    EXPECT_EQ(run(make<EditPreset>(2u, QString(), pip::CrossSplitted)), QString());
    EXPECT_EQ(made->name(), QStringLiteral("Interview"));
    EXPECT_EQ(made->pipMode(), pip::CrossSplitted);
    EXPECT_EQ(run(make<EditPreset>(2u, QString(), pip::CrossSplitted)), QString());
    EXPECT_EQ(made->pipMode(), pip::CrossSplitted);

    // An ordinary preset refuses the global mode, but the new name stays.
    EXPECT_EQ(run(make<EditPreset>(0u, QStringLiteral("Renamed"), pip::Global)), QStringLiteral("bad preset type"));
    EXPECT_EQ(presetAt(0)->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(presetAt(0)->pipMode(), pip::FreePip);
    EXPECT_EQ(presetCount(), 3);
}

TEST(PresetCommandsDelete, TheLivePresetIsClearedAndTheOthersMoveUp)
{
    shapePresets(5);
    int const liveIndex = int(collection()->indexById(collection()->liveBoxID()));
    // Delete a preset that is not live and has two behind it.
    int target = 2;
    if (liveIndex == target)
        ASSERT_EQ(run(make<MakePresetActive>(0u, MakePresetActive::Cut)), QString());
    int const third = presetAt(3)->id();
    int const fourth = presetAt(4)->id();
    int const removed = presetAt(target)->id();
    ASSERT_EQ(run(make<DeletePreset>(widen(target))), QString());
    EXPECT_EQ(presetCount(), 4);
    EXPECT_EQ(collection()->boxByID(removed), nullptr);
    EXPECT_EQ(collection()->idAtIndex(2), third) << "the former preset 3 is preset 2";
    EXPECT_EQ(collection()->idAtIndex(3), fourth) << "the former preset 4 is preset 3";
    EXPECT_EQ(collection()->idAtIndex(4), -1);

    // The live preset stays in its slot, back to its default layers.
    int const live = collection()->liveBoxID();
    int const slot = int(collection()->indexById(live));
    IBox* const liveBox = collection()->boxByID(live);
    liveBox->createLayer();
    liveBox->createLayer();
    ASSERT_EQ(run(make<DeletePreset>(widen(slot))), QString());
    EXPECT_EQ(collection()->liveBoxID(), live);
    EXPECT_EQ(collection()->idAtIndex(std::size_t(slot)), live);
    EXPECT_EQ(presetCount(), 4);
    EXPECT_LT(liveBox->layerCount(), 3) << "the live box is cleared";

    // The global box has no slot and is not deleted.
    IBox* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(run(make<DeletePreset>(widen(-1))), QStringLiteral("bad box index"));
    EXPECT_EQ(collection()->globalBox(), global);
    EXPECT_EQ(presetCount(), 4);
}

TEST(PresetCommandsClear, EmptiesOneLayersPlaylistAndKeepsTheLayer)
{
    shapePresets(2);
    IBox* const box = presetAt(1);
    auto const first = box->layers().front();
    auto const second = box->createLayer();
    preset_test_root::showColor(second, Qt::cyan);
    second->setGeometryIfAllowed(QRectF(0.5, 0.5, 0.5, 0.5));
    ASSERT_EQ(box->layerCount(), 2);

    ASSERT_EQ(run(make<ClearPreset>(1u, 1u)), QString());
    EXPECT_TRUE(second->player()->playlist()->empty());
    EXPECT_FALSE(first->player()->playlist()->empty()) << "the other layer keeps its items";
    EXPECT_EQ(box->layerCount(), 2);
    EXPECT_EQ(second->geometry(), QRectF(0.5, 0.5, 0.5, 0.5));
    // Once more on the empty playlist.
    EXPECT_EQ(run(make<ClearPreset>(1u, 1u)), QString());

    for (std::int32_t const number : {-1, 2, 40})
        EXPECT_EQ(run(make<ClearPreset>(1u, widen(number))), QStringLiteral("bad layer number")) << number;
    EXPECT_FALSE(first->player()->playlist()->empty());
}

TEST(PresetCommandsState, LayersInPixelsOfTheOutputWithTheirSourcesInPlaylistOrder)
{
    ASSERT_TRUE(root().video()->setResolutionType(core::video::resolution::Type::P720));
    ASSERT_EQ(core::video::resolution::size(root().video()->resolutionType()), QSize(1280, 720));
    shapePresets(2);
    IBox* const box = presetAt(1);
    box->setName(QStringLiteral("Two layers"));
    auto const first = box->layers().front();
    first->setGeometryIfAllowed(QRectF(0.5, 0, 0.5, 1));
    auto const second = box->createLayer();
    second->setGeometryIfAllowed(QRectF(0.3333, 0.3333, 0.25, 0.1));

    // Three items, the middle one deleted and the last moved to the front.
    auto* const playlist = second->player()->playlist().data();
    playlist->clear();
    for (QColor const color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        ASSERT_TRUE(playlist->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(color)));
    std::vector<int> const ids = playlist->orderedIdentifiers();
    ASSERT_EQ(ids.size(), 3u);
    auto const red = playlist->item(ids[0]);
    auto const blue = playlist->item(ids[2]);
    playlist->deleteItem(ids[1]);
    playlist->moveItem(ids[2], 0);

    auto const state =
        runFor(make<GetPresetState>(1u), root().root.get()).dynamicCast<core::api::results::PresetState>();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->index(), 1);
    EXPECT_EQ(state->name(), QStringLiteral("Two layers"));
    EXPECT_EQ(state->isLive(), box->isLiveBox());
    EXPECT_EQ(state->pipType(), pip::FreePip);
    auto const infos = state->layerInfos();
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos[0].number, 0);
    EXPECT_EQ(infos[0].geometry, QRect(640, 0, 640, 720));
    EXPECT_EQ(infos[1].number, 1);
    // 0.3333 x 1280 = 426.6 and 0.3333 x 720 = 239.98: each truncated on its own.
    EXPECT_EQ(infos[1].geometry, QRect(426, 239, 320, 72));
    ASSERT_EQ(infos[1].sources.size(), 2);
    EXPECT_EQ(infos[1].sources[0], blue);
    EXPECT_EQ(infos[1].sources[1], red);

    // The global box answers for -1.
    auto const global =
        runFor(make<GetPresetState>(widen(-1)), root().root.get()).dynamicCast<core::api::results::PresetState>();
    ASSERT_TRUE(global);
    EXPECT_EQ(global->index(), -1);
    EXPECT_FALSE(global->isLive());
}
