/*
 * Checks what a Pip leaves in the settings file, comparing the live object with rows that sqlite3
 * reads from that file. The usual path is to bind a Pip with initFromRoot, save it, change its
 * layers or mode, and then hold storedLayers, which asks the file, against idsOf, which asks the
 * objects. One parameterised test alters a stored mode name between writing and loading. The
 * restart test runs a writer and then a reader as child processes on one data folder, so the order
 * of those two matters.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/pip/pip.h"
#include "tests/libcore/video/pip/pip_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(core_application);

using core::video::layer::ILayer;
using core::video::layer::Layer;
using core::video::pip::Pip;
using core::video::pip::Type;
using pip_test::TestCore;

namespace {

// What sqlite3 prints for the statement on the settings file this process writes.
QString storeQuery(QString const& sql)
{
    return test_support::sqliteQuery(core::misc::settingsPath(), sql);
}

int storeId(QSharedPointer<ILayer> const& layer)
{
    // The layer must be a non-null Layer: a failed dynamicCast gives a null pointer, and ID() is
    // called on the result directly.
    return layer.dynamicCast<Layer>()->ID();
}

// The "layers" list of the Pip's object as the file holds it: the children's ids by their index.
QString storedLayers(Pip const& pip)
{
    // The sort sits in the inner SELECT because group_concat joins the rows as they reach it.
    return storeQuery(QString("SELECT group_concat(id, ',') FROM (SELECT id FROM object WHERE parent_id = %1 AND "
                              "field_name = 'layers' ORDER BY item_index);")
                          .arg(pip.ID()));
}

// Builds the same text form as storedLayers, so layers with ids 7 and 9 give "7,9" and one string
// comparison checks both membership and order.
QString idsOf(QList<QSharedPointer<ILayer>> const& layers)
{
    QStringList ids;
    for (auto const& layer : layers)
        ids << QString::number(storeId(layer));
    return ids.join(',');
}

bool inFile(int id)
{
    return storeQuery(QString("SELECT count(*) FROM object WHERE id = %1;").arg(id)) == "1";
}

// hex() makes the binary value printable, so a test can compare its tail with utf16Hex.
QString storedMode(Pip const& pip)
{
    // The value is a QVariant in its stream form; the mode name is its UTF-16 text at the end.
    return storeQuery(
        QString("SELECT hex(data) FROM value WHERE object_id = %1 AND name = 'pip_mode_name';").arg(pip.ID()));
}

QString utf16Hex(QString const& text)
{
    QByteArray bytes;
    // The high byte goes first, as in Qt's big-endian stream form: 'c' is 0x0063 and gives 00 63.
    for (QChar const c : text)
        bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    // toHex gives lower-case digits while SQLite's hex() gives upper-case ones, hence toUpper.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// ---- The stored lists and their deleting flags -----------------------------------------------------------------

TEST(PipStore, LayersThatLeaveAreDeleted)
{
    TestCore core;
    Pip pip(&core, false, Type::FreePip);
    pip.initFromRoot("pip");
    // The box is saved before it grows, so the checks below see what each later call writes
    // without another save.
    ASSERT_TRUE(pip.save(true));
    while (pip.count() < 6)
        ASSERT_TRUE(pip.createLayer());
    auto const all = pip.layers();
    EXPECT_EQ(storedLayers(pip), idsOf(all)) << "each new layer is linked at once";

    int const removed = storeId(all[2]);
    // The list in all still holds the layer, so the row has to go because of the removal and not
    // because the object is destroyed.
    pip.removeLayer(all[2]);
    EXPECT_FALSE(inFile(removed)) << "a removed layer leaves the file at once";
    EXPECT_EQ(storedLayers(pip), idsOf(pip.layers()));

    // Read before the mode switch, which replaces the layout object and with it this id.
    int const oldLayout = pip.getObjectID("layout");
    // A negative id would be found in no row, and the later check that the old layout is gone
    // would then pass without meaning.
    ASSERT_GE(oldLayout, 0);
    // With all[2] gone, five layers remain: 0, 1, 3, 4 and 5. The four cells take the first four,
    // so all[5] is the one trimmed.
    int const trimmed = storeId(all[5]);
    ASSERT_TRUE(pip.setPipMode(Type::CrossSplitted));
    EXPECT_FALSE(inFile(trimmed)) << "the layer a split mode trims leaves the file";
    EXPECT_FALSE(inFile(oldLayout)) << "the old mode's layout object is deleted";
    EXPECT_EQ(storedLayers(pip), idsOf(pip.layers()));
    // Exactly one layout row may hang below the box: zero would mean the new one is not linked,
    // two that the old one stayed.
    EXPECT_EQ(storeQuery(
                  QString("SELECT count(*) FROM object WHERE parent_id = %1 AND field_name = 'layout';").arg(pip.ID())),
              "1");
    EXPECT_TRUE(storedMode(pip).endsWith(utf16Hex("cross_splitted"))) << storedMode(pip).toStdString();

    // Reordering keeps every object.
    auto const four = pip.layers();
    // The order becomes 3, 0, 1, 2, so the index of each of the four rows changes while the rows
    // themselves must stay.
    pip.setLayersOrder({four[3]});
    EXPECT_EQ(storedLayers(pip), idsOf(pip.layers()));
    for (auto const& layer : four)
        EXPECT_TRUE(inFile(storeId(layer)));
}

TEST(PipStore, LayersMadeTogetherAreLinkedInOrder)
{
    TestCore core;
    Pip pip(&core, false, Type::FreePip);
    pip.initFromRoot("pip_made_together");
    ASSERT_TRUE(pip.save(true));
    ASSERT_EQ(pip.createLayers(4), 4);
    auto const all = pip.layers();
    // Four new layers on top of the one a free box starts with.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(storedLayers(pip), idsOf(all));
    for (auto const& layer : all)
        EXPECT_TRUE(inFile(storeId(layer)));
}

TEST(PipStore, SwapAndSpliceMoveObjectsBetweenBoxes)
{
    TestCore core;
    Pip a(&core, false, Type::FreePip);
    Pip b(&core, false, Type::FreePip);
    a.initFromRoot("pip_a");
    b.initFromRoot("pip_b");
    ASSERT_TRUE(a.createLayer());
    ASSERT_TRUE(b.createLayer());
    ASSERT_TRUE(a.save(true));
    ASSERT_TRUE(b.save(true));
    auto const la = a.layers();
    auto const lb = b.layers();

    // The two layers sit at different indexes, 1 in a and 0 in b, so a mix-up of the places would
    // show in the lists below.
    ASSERT_TRUE(a.swapLayers(la[1], &b, lb[0]));
    EXPECT_EQ(storedLayers(a), idsOf({la[0], lb[0]}));
    EXPECT_EQ(storedLayers(b), idsOf({la[1], lb[1]}));
    for (auto const& layer : la + lb)
        EXPECT_TRUE(inFile(storeId(layer))) << "an exchanged layer keeps its object";

    ASSERT_TRUE(b.spliceLayer(&a, la[0], QRectF(0.1, 0.1, 0.3, 0.3)));
    // The first splice left lb[0] as the only layer of a, so this one makes a create a
    // replacement.
    ASSERT_TRUE(b.spliceLayer(&a, lb[0], QRectF(0.5, 0.5, 0.3, 0.3)));
    ASSERT_EQ(a.count(), 1);
    auto const fresh = a.layers().front();
    EXPECT_GE(storeId(fresh), 0) << "the replacement layer has an object of its own";
    EXPECT_EQ(storedLayers(a), idsOf({fresh}));
    EXPECT_EQ(storedLayers(b), idsOf({la[1], lb[1], la[0], lb[0]}));
    for (auto const& layer : la + lb)
        EXPECT_TRUE(inFile(storeId(layer))) << "a spliced layer keeps its object";

    // A save links exactly the list and deletes nothing that is in it.
    ASSERT_TRUE(a.save(true));
    ASSERT_TRUE(b.save(true));
    EXPECT_EQ(storedLayers(b), idsOf(b.layers()));
}

// A stored mode name and a stored list of six layers, loaded into a new Pip.
struct LoadCase
{
    // Written over the saved mode name before the load.
    char const* storedName;
    // Both the writing and the loading Pip are constructed with this mode.
    Type defaultMode;
    Type loadedMode;
    int loadedLayers;
};

// Empty because the cases need no shared members; the test body runs once for each LoadCase.
class PipStoredMode : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(PipStoredMode, LoadsWhatTheModeAllows)
{
    LoadCase const c = GetParam();
    TestCore core;
    int id = -1;
    QVector<int> stored;
    {
        // The cases share one store: each one a box of its own.
        static int run = 0;
        // The inner scope destroys the writer before the stored name is changed, so only the
        // reader is alive when the altered object is loaded.
        Pip writer(&core, false, c.defaultMode);
        writer.initFromRoot(QString("pip_%1").arg(++run));
        while (writer.count() < 6)
            ASSERT_TRUE(writer.createLayer());
        ASSERT_TRUE(writer.save(true));
        id = writer.ID();
        for (auto const& layer : writer.layers())
            stored << storeId(layer);
    }
    // Changing the name directly in the store makes it disagree with the six stored layers, a
    // state that setPipMode would have trimmed.
    ASSERT_TRUE(test_support::StoredValues(id).setValue("pip_mode_name", QString(c.storedName)));

    Pip reader(&core, false, c.defaultMode);
    reader.load(id);
    EXPECT_EQ(reader.pipMode(), c.loadedMode);
    // An ASSERT, because the loop below indexes the list up to this count.
    ASSERT_EQ(reader.count(), c.loadedLayers);
    for (int i = 0; i < c.loadedLayers; ++i)
        EXPECT_EQ(storeId(reader.layers()[i]), stored[i]) << "the bottom layers, in their order";
    EXPECT_EQ(reader.activeLayer(), reader.layers().front());
}

// The split names cut six layers to four and two. A name in the wrong case, or "global" in an
// ordinary box, falls back to the free mode, and a global box stays global whatever split name is
// stored.
INSTANTIATE_TEST_SUITE_P(Names, PipStoredMode,
                         ::testing::Values(LoadCase{"cross_splitted", Type::FreePip, Type::CrossSplitted, 4},
                                           LoadCase{"vertically_splitted", Type::FreePip, Type::VerticallySplitted, 2},
                                           LoadCase{"free_pip", Type::FreePip, Type::FreePip, 6},
                                           LoadCase{"Cross_splitted", Type::FreePip, Type::FreePip, 6},
                                           LoadCase{"global", Type::FreePip, Type::FreePip, 6},
                                           LoadCase{"cross_splitted", Type::Global, Type::Global, 6}));

// ---- A restart of the store ------------------------------------------------------------------------------------

QRectF const kFreeGeometries[] = {{0, 0, 1, 1}, {0.1, 0.2, 0.3, 0.25}, {0.55, 0.6, 0.4, 0.35}};

TEST(PipRestart, ModeAndLayersSurvive)
{
    // The folder must outlive both children, since the second reads what the first wrote. Each
    // child is a new process, so the reader knows nothing but the file.
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("PipChild.DISABLED_Write", dataHome);
    test_support::runChild("PipChild.DISABLED_Read", dataHome);
}

TEST(PipChild, DISABLED_Write)
{
    TestCore core;
    Pip free(&core, false, Type::FreePip);
    free.initFromRoot("pip_free");
    // The box starts with a plain layer, so only layers 1 and 2 are playlists, which is what the
    // reader expects.
    while (free.count() < 3)
        ASSERT_TRUE(free.createPlaylist());
    // Only the bottom layer starts locked, and a locked layer would keep its geometry.
    free.layers().front()->setLock(false);
    for (int i = 0; i < 3; ++i) {
        free.layers()[i].dynamicCast<Layer>()->setGeometry(kFreeGeometries[i]);
        // The opacities 10, 20 and 30 differ, so layers loaded in the wrong order are noticed.
        free.layers()[i]->setOpacity(10 * (i + 1));
    }
    ASSERT_TRUE(free.save(true));

    Pip split(&core, false, Type::FreePip);
    split.initFromRoot("pip_split");
    ASSERT_TRUE(split.setPipMode(Type::CrossSplitted));
    for (int i = 0; i < 4; ++i)
        split.layers()[i]->setOpacity(50 + i);
    ASSERT_TRUE(split.save(true));

    Pip global(&core, false, Type::Global);
    global.initFromRoot("pip_global");
    ASSERT_TRUE(global.createLayer());
    ASSERT_TRUE(global.createLayer());
    ASSERT_TRUE(global.save(true));
}

// Every row of the settings file with its id, so that a value written again with the same content still shows.
QString allRows()
{
    // The zeros pad the last SELECT to the five columns UNION ALL needs. sqlite_sequence keeps the
    // highest id given out, so even a row inserted and deleted again changes the dump.
    return storeQuery("SELECT 'v', id, object_id, name, hex(data) FROM value UNION ALL SELECT 'o', id, field_name, "
                      "item_index, parent_id FROM object UNION ALL SELECT 's', name, seq, 0, 0 FROM sqlite_sequence "
                      "ORDER BY 1, 2;");
}

// Loads the Pip from the named object below the root and expects the load to have left the file as it was.
void loadUnchanged(Pip& pip, QString const& node)
{
    QString const before = allRows();
    pip.initFromRoot(node);
    // Compared inside EXPECT_TRUE, so a failure prints the node and not two whole dumps.
    EXPECT_TRUE(before == allRows()) << "loading " << node.toStdString() << " wrote to the store";
}

TEST(PipChild, DISABLED_Read)
{
    TestCore core;
    Pip free(&core, false, Type::FreePip);
    loadUnchanged(free, "pip_free");
    EXPECT_EQ(free.pipMode(), Type::FreePip);
    ASSERT_EQ(free.count(), 3);
    for (int i = 0; i < 3; ++i) {
        // QRectF compares with a tolerance, so tiny rounding differences do not fail here.
        EXPECT_EQ(free.layers()[i]->geometry(), kFreeGeometries[i]) << i;
        EXPECT_EQ(free.layers()[i]->opacity(), 10 * (i + 1)) << i;
        EXPECT_EQ(free.layers()[i]->isPlaylist(), i > 0) << i;
    }

    // Constructed in the free mode, so the split mode checked below can only come from the file.
    Pip split(&core, false, Type::FreePip);
    // The layers lie on the cells of the stored splitters already: none is set again.
    loadUnchanged(split, "pip_split");
    EXPECT_EQ(split.pipMode(), Type::CrossSplitted);
    ASSERT_EQ(split.count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(split.layers()[i]->opacity(), 50 + i) << i;
    // The last of the four cells is the lower right quarter.
    EXPECT_EQ(split.layers()[3]->geometry(), QRectF(0.5, 0.5, 0.5, 0.5));

    Pip global(&core, false, Type::Global);
    loadUnchanged(global, "pip_global");
    EXPECT_EQ(global.pipMode(), Type::Global);
    EXPECT_EQ(global.count(), 2);
}

} // namespace
