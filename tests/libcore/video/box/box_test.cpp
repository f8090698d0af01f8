/*
 * Checks a box's state apart from its pictures: name, mute, objects, layout, debug trace, and what
 * comes back from the settings store. Most tests build a box on a fresh TestCore, change it and
 * look at its getters and signals. The restart tests work in pairs instead: a parent test makes a
 * temporary data folder and runs a writing child test and then a reading one in it, so that
 * nothing can survive in memory. The order matters, since the reader expects exactly what the
 * writer saved, and both take shared data from the same constants and functions.
 */
#include "libcore/video/box/box.h"

#include "libcore/misc/storage_location.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/objects/object_list.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/qt_messages.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using box_test::TestCore;
using core::video::IObjectItem;
using core::video::box::Box;

TEST(BoxNaming, EmptyBecomesPresetAndTheSameNameChangesNothing)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    QSignalSpy names(&box, &Box::nameChanged);
    struct Step
    {
        QString given;
        QString expected;
        // The number of signals since the start, not for this step alone: it goes 1, 1, 2, 2
        // because setting the name already held emits nothing.
        int emitted;
    } const steps[] = {
        {QString(), QStringLiteral("Preset"), 1},
        {QStringLiteral("Preset"), QStringLiteral("Preset"), 1},
        {QStringLiteral("Studio"), QStringLiteral("Studio"), 2},
        {QStringLiteral("Studio"), QStringLiteral("Studio"), 2},
    };
    for (auto const& step : steps) {
        box.setName(step.given);
        EXPECT_EQ(box.name(), step.expected) << step.given.toStdString();
        EXPECT_EQ(names.count(), step.emitted) << step.given.toStdString();
    }
    EXPECT_EQ(names.first().at(0).toString(), QStringLiteral("Preset"));
}

TEST(BoxMuting, BoxMuteReachesEveryPlayerAndOnePlayerUnmutesTheBox)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    // A new box already has one layer, so a single call makes two.
    box.createLayer();
    ASSERT_EQ(box.layerCount(), 2);
    QSignalSpy mutes(&box, &Box::muteModeChanged);

    box.mute();
    // The repeated call must not emit a second signal.
    box.mute();
    EXPECT_TRUE(box.isMuted());
    EXPECT_EQ(mutes.count(), 1);
    // This list is taken before the third layer is added, so layers.last() further down is the
    // second layer and not the added one.
    auto const layers = box.layers();
    for (auto const& layer : layers)
        EXPECT_TRUE(layer->player()->isMuted());

    auto const added = box.createLayer();
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->player()->isMuted()) << "a layer added to a muted box starts muted";

    layers.first()->player()->unmute();
    EXPECT_FALSE(box.isMuted());
    EXPECT_EQ(mutes.count(), 2);
    EXPECT_TRUE(layers.last()->player()->isMuted()) << "the other players keep their state";
}

TEST(BoxMuting, MutedBoxReadsSilence)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    box.mute();
    // Two floats for each of the 256 frames. The buffer starts at 0.5, so the zeros show that
    // readAudio overwrites it; a call that returned without writing would fail.
    std::vector<float> buffer(2 * 256, 0.5f);
    box.readAudio(buffer.data(), 256);
    for (float sample : buffer)
        ASSERT_EQ(sample, 0.0f);
}

TEST(BoxObjects, KindsAndTheGlobalBox)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    Box global(&core, false, true, nullptr, nullptr);
    EXPECT_TRUE(global.isGlobalBox());
    EXPECT_FALSE(box.isGlobalBox());
    EXPECT_EQ(global.lowerThirdModel(), nullptr);
    EXPECT_EQ(global.createObjectItem(IObjectItem::Type::Title, true), nullptr);
    // Numbers that name no kind the box can make give null. The kinds in the loop below come back
    // as objects that the caller owns, hence the shared pointer around each.
    EXPECT_EQ(box.createObjectItem(IObjectItem::Type(0), true), nullptr);
    EXPECT_EQ(box.createObjectItem(IObjectItem::Type(9), true), nullptr);
    for (auto type : {IObjectItem::Type::Text, IObjectItem::Type::Time, IObjectItem::Type::EffectStack}) {
        QSharedPointer<IObjectItem> const object(box.createObjectItem(type, true));
        ASSERT_TRUE(object);
        EXPECT_EQ(object->type(), type);
    }
}

TEST(BoxObjects, CanPassLayerNeedsOneLayerInTheFreeMode)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    // A clock that is not enabled lets the layer pass; without one nothing passes.
    box.objectList()->appendObject(QSharedPointer<IObjectItem>(box.createObjectItem(IObjectItem::Type::Time, true)));
    ASSERT_TRUE(box.objectList()->canPassObject());
    EXPECT_TRUE(box.canPassLayer());
    // The object list still lets the layer pass, so the second layer alone turns the answer to
    // false.
    box.createLayer();
    EXPECT_FALSE(box.canPassLayer()) << "two layers";
    Box split(&core, false, false, nullptr, nullptr);
    split.objectList()->appendObject(
        QSharedPointer<IObjectItem>(split.createObjectItem(IObjectItem::Type::Time, true)));
    ASSERT_TRUE(split.setPipMode(core::video::pip::VerticallySplitted));
    EXPECT_FALSE(split.canPassLayer()) << "a split mode";
}

// A change of the layout places every layer by the new mode's rule but keeps each layer's lock as the user set it,
// in the box and in the store it is read back from.
TEST(BoxLayout, EveryLayerKeepsItsLockAcrossAModeChange)
{
    using core::video::pip::Type;
    struct Case
    {
        char const* name;
        Type from;
        Type to;
    };
    Case const cases[] = {
        {"free to vertical", Type::FreePip, Type::VerticallySplitted},
        {"free to horizontal", Type::FreePip, Type::HorizontallySplitted},
        {"free to cross", Type::FreePip, Type::CrossSplitted},
        {"vertical to free", Type::VerticallySplitted, Type::FreePip},
        {"vertical to horizontal", Type::VerticallySplitted, Type::HorizontallySplitted},
    };
    // One core serves all cases, so each case gets a node name of its own and reads back only what
    // its own box stored.
    TestCore core;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const node = QStringLiteral("layout box ") + c.name;
        {
            // The inner scope destroys this box before the second one reads the node, so the two
            // never exist together.
            Box box(&core, false, false, nullptr, nullptr);
            box.initFromRoot(node);
            // Linked to its children as the scene collection stores a new box.
            ASSERT_TRUE(box.save(false));
            ASSERT_TRUE(box.setPipMode(c.from));
            // The free mode starts with one layer while split modes bring their own, so layers are
            // added only up to the two needed here: one to lock and one to leave alone.
            while (box.layerCount() < 2)
                box.createLayer();
            auto const layers = box.layers();
            auto const locked = layers[0].dynamicCast<core::video::layer::Layer>();
            auto const unlocked = layers[1].dynamicCast<core::video::layer::Layer>();
            // A place no layout gives, so that the new layout's placement shows.
            locked->setGeometry(QRectF(0.61, 0.07, 0.13, 0.17));
            locked->setLock(true);
            ASSERT_TRUE(box.setPipMode(c.to));
            EXPECT_TRUE(locked->isLocked());
            EXPECT_FALSE(unlocked->isLocked());
            // The placement is checked for split modes only; for a change to the free mode the
            // test makes no claim about where the layer ends up.
            if (c.to != Type::FreePip)
                EXPECT_NE(locked->geometry(), QRectF(0.61, 0.07, 0.13, 0.17)) << "the layout did not place it";
        }
        // No save() is called after the lock and the mode change, yet both must be found here.
        Box readBack(&core, false, false, nullptr, nullptr);
        readBack.initFromRoot(node);
        EXPECT_EQ(readBack.pipMode(), c.to);
        auto const layers = readBack.layers();
        // The cross mode may hold more than two layers, hence the lower bound; the loop then
        // expects every layer after the first to be unlocked.
        ASSERT_GE(layers.size(), 2);
        EXPECT_TRUE(layers[0]->isLocked());
        for (int i = 1; i < layers.size(); ++i)
            EXPECT_FALSE(layers[i]->isLocked()) << i;
    }
}

// The destruction trace is debug output, which the program shows only when asked to be verbose; nothing of it
// reaches standard error directly.
TEST(BoxTrace, DestructionIsADebugMessage)
{
    // Set up before the box exists and read after the inner scope has destroyed it, so the message
    // from the destructor falls between the two.
    test_support::QtMessages const debug(QtDebugMsg);
    TestCore core;
    ::testing::internal::CaptureStderr();
    {
        Box box(&core, false, false, nullptr, nullptr);
    }
    std::string const standardError = ::testing::internal::GetCapturedStderr();
    QStringList const debugLines = debug.lines();

    EXPECT_EQ(standardError.find("Box::~Box"), std::string::npos) << standardError;
    // Counts whole lines that equal this text, so a trace printed twice or with anything added
    // fails.
    EXPECT_EQ(debugLines.count(QStringLiteral("core::video::box::Box::~Box()")), 1)
        << debugLines.join('|').toStdString();
}

// The DISABLED_ prefix keeps the two child tests out of an ordinary run, where they would have no
// data folder prepared for them. The temporary folder has to outlive both children, because it is
// the only thing that passes from the first to the second.
TEST(BoxRestart, NameMuteLayersObjectsAndBlurSurviveANewProcess)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("BoxChild.DISABLED_Write", dataHome);
    test_support::runChild("BoxChild.DISABLED_Read", dataHome);
}

QVector<QPair<QPointF, QPointF>> const kBoxBlur{{{0.1, 0.1}, {0.4, 0.3}}};

TEST(BoxChild, DISABLED_Write)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    box.initFromRoot("box");
    box.setName(QStringLiteral("Interview"));
    box.createLayer();
    box.mute();
    // The clock goes in before the text, and the reading test expects the same order.
    box.objectList()->appendObject(QSharedPointer<IObjectItem>(box.createObjectItem(IObjectItem::Type::Time, true)));
    box.objectList()->appendObject(QSharedPointer<IObjectItem>(box.createObjectItem(IObjectItem::Type::Text, true)));
    box.blurInterface()->setVertices(kBoxBlur);
    box.blurInterface()->setVisible(true);
    ASSERT_TRUE(box.save(true));
}

TEST(BoxChild, DISABLED_Read)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    box.initFromRoot("box");
    EXPECT_EQ(box.name(), QStringLiteral("Interview"));
    EXPECT_TRUE(box.isMuted());
    // Nothing is added here, so the second layer, like everything else checked below, has to come
    // from the store.
    EXPECT_EQ(box.layerCount(), 2);
    auto const objects = box.objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->type(), IObjectItem::Type::Time);
    EXPECT_EQ(objects[1]->type(), IObjectItem::Type::Text);
    EXPECT_EQ(box.blurInterface()->vertices(), kBoxBlur);
    EXPECT_TRUE(box.blurInterface()->isVisible());
}

// ---- A crowded box read back in a new process -------------------------------------------------------------------

int const kCrowdedLayers = 200;

// The geometries the crowded box is saved with, the same in every process: first small layers in the corners and
// along the edges and layers partly outside the frame (where placing a new layer would move them), then seeded
// ones of every size, a third of them pushed against an edge.
std::vector<QRectF> crowdedGeometries()
{
    std::vector<QRectF> geometries{
        {0, 0, 0.01, 0.01},        {0.99, 0, 0.01, 0.01},    {0, 0.99, 0.01, 0.01},    {0.99, 0.99, 0.01, 0.01},
        {0.995, 0.4, 0.005, 0.1},  {0.3, 0.985, 0.1, 0.015}, {0, 0.5, 0.02, 0.15},     {0.45, 0, 0.05, 0.005},
        {-0.004, 0.2, 0.01, 0.01}, {0.9, 0.9, 0.3, 0.3},     {0.81, 0.05, 0.19, 0.19}, {0.05, 0.81, 0.1, 0.19},
    };
    // The seed is fixed, and the standard fixes the sequence of mt19937. How the distribution
    // turns it into doubles is up to the library, so the values agree between processes of one
    // build but should not be written down as constants.
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Half of the extents fall between 0.002 and 0.2 and half between 0.2 and 1, so small layers
    // are as frequent as large ones.
    auto const extent = [&] { return unit(random) < 0.5 ? 0.002 + 0.198 * unit(random) : 0.2 + 0.8 * unit(random); };
    // Picks the place along one axis: at 0 for a sixth of the draws, against the far edge for
    // another sixth, otherwise anywhere that keeps the layer inside. With size 0.25, a choice of
    // 0.3 gives 1 - 0.25 = 0.75.
    auto const position = [&](double size) {
        double const choice = unit(random);
        if (choice < 1.0 / 6)
            return 0.0;
        if (choice < 1.0 / 3)
            return 1.0 - size;
        return (1.0 - size) * unit(random);
    };
    while (geometries.size() < std::size_t(kCrowdedLayers)) {
        double const w = extent();
        double const h = extent();
        // x gets a statement of its own because C++ leaves the order of evaluating function
        // arguments open; with both position() calls in one argument list, the draws for x and y
        // could change places.
        double const x = position(w);
        geometries.emplace_back(x, position(h), w, h);
    }
    return geometries;
}

// Every row of the settings file, ids and the counters of the ids included, so that a value written again with
// the same content still shows.
QStringList storeRows()
{
    QString const path = core::misc::settingsPath();
    QStringList rows;
    // The ORDER BY clauses make two snapshots comparable line by line, and hex() keeps binary data
    // from breaking a row apart. sqlite_sequence holds the AUTOINCREMENT counters, which move on
    // even when a row is deleted and inserted again with the same content.
    for (char const* sql : {"SELECT id, object_id, name, hex(data) FROM value ORDER BY id;",
                            "SELECT id, field_name, item_index, parent_id FROM object ORDER BY id;",
                            "SELECT name, seq FROM sqlite_sequence ORDER BY name;"})
        rows << test_support::sqliteQuery(path, QString::fromLatin1(sql)).split('\n');
    return rows;
}

// The rows that only one of the two snapshots has, a few of them, for the failure message.
QString rowDifference(QStringList const& before, QStringList const& after)
{
    // Sets make the lookup quick but ignore order and repeats, so the text can be empty for lists
    // that still differ; the test therefore compares the lists themselves and uses this only as
    // its message.
    QSet<QString> const was(before.begin(), before.end());
    QSet<QString> const is(after.begin(), after.end());
    QStringList lines;
    for (QString const& row : before) {
        if (!is.contains(row) && lines.size() < 5)
            lines << "gone: " + row.left(160);
    }
    for (QString const& row : after) {
        // The limit is for both kinds together: after five lost rows there is room for five new
        // ones, and with none lost for ten.
        if (!was.contains(row) && lines.size() < 10)
            lines << "new: " + row.left(160);
    }
    return lines.join('\n');
}

TEST(BoxRestart, ACrowdedBoxComesBackExactlyAndItsLoadWritesNothing)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("BoxChild.DISABLED_WriteCrowded", dataHome);
    test_support::runChild("BoxChild.DISABLED_ReadCrowded", dataHome);
}

TEST(BoxChild, DISABLED_WriteCrowded)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    box.initFromRoot("crowded");
    while (box.layerCount() < kCrowdedLayers)
        ASSERT_TRUE(box.createLayer());
    std::vector<QRectF> const geometries = crowdedGeometries();
    QList<QSharedPointer<core::video::layer::ILayer>> const layers = box.layers();
    ASSERT_EQ(layers.size(), kCrowdedLayers);
    // Geometries are set only once all layers exist, so no later createLayer() runs after a layer
    // has received its final place.
    for (int i = 0; i < kCrowdedLayers; ++i) {
        layers[i]->setLock(false);
        layers[i].dynamicCast<core::video::layer::Layer>()->setGeometry(geometries[std::size_t(i)]);
        ASSERT_EQ(layers[i]->geometry(), geometries[std::size_t(i)]) << i;
    }
    ASSERT_TRUE(box.save(true));
}

TEST(BoxChild, DISABLED_ReadCrowded)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    QStringList const before = storeRows();
    // Guards against a vacuous pass: an empty or wrong settings file would also be unchanged by
    // the load.
    ASSERT_GT(before.size(), kCrowdedLayers) << before.join('\n').toStdString();
    box.initFromRoot("crowded");
    // Only initFromRoot() lies between the two snapshots. The createLayer() at the end of the test
    // comes after them, so whatever it stores is not blamed on the load.
    QStringList const after = storeRows();
    EXPECT_TRUE(before == after) << "the load wrote to the store:\n" << rowDifference(before, after).toStdString();

    std::vector<QRectF> const geometries = crowdedGeometries();
    QList<QSharedPointer<core::video::layer::ILayer>> const layers = box.layers();
    ASSERT_EQ(layers.size(), kCrowdedLayers);
    int exact = 0;
    for (int i = 0; i < kCrowdedLayers; ++i) {
        QRectF const got = layers[i]->geometry();
        QRectF const saved = geometries[std::size_t(i)];
        // Bit for bit: QRectF's own comparison is fuzzy.
        bool const same = got.x() == saved.x() && got.y() == saved.y() && got.width() == saved.width() &&
                          got.height() == saved.height();
        EXPECT_TRUE(same) << "layer " << i << ": (" << got.x() << ", " << got.y() << ", " << got.width() << ", "
                          << got.height() << ") instead of (" << saved.x() << ", " << saved.y() << ", " << saved.width()
                          << ", " << saved.height() << ")";
        // Each mismatch is reported on its own above, and the sum then tells at a glance how many
        // of the 200 layers came back exactly.
        exact += same ? 1 : 0;
    }
    EXPECT_EQ(exact, kCrowdedLayers);

    // What the user adds afterwards is placed by the layout as before: on the first default place left free.
    auto const added = box.createLayer();
    ASSERT_TRUE(added);
    // This place is expected although 200 layers are already there, so their number alone must not
    // push the new layer elsewhere. The comparison allows 1e-12 for each value and, unlike the one
    // for the loaded layers, is not bit for bit.
    QRectF const slot0(0.0354, 0.5, 0.4389, 0.443766);
    EXPECT_NEAR(added->geometry().x(), slot0.x(), 1e-12);
    EXPECT_NEAR(added->geometry().y(), slot0.y(), 1e-12);
    EXPECT_NEAR(added->geometry().width(), slot0.width(), 1e-12);
    EXPECT_NEAR(added->geometry().height(), slot0.height(), 1e-12);
}

} // namespace
