/*
 * Checks that object trees in a settings store survive a trip through JSON text, that malformed
 * text is refused without creating objects, and that a path of field names can be resolved to an
 * object, creating missing steps. The tests share a fixture that holds one store on a file in a
 * temporary folder; helpers create objects, link them into named lists and close and reopen the
 * store. Objects are created unlinked and must be linked under object 0, directly or through a
 * parent, to survive a reopen, so tests that reopen link first what they expect to keep. Some
 * results are read back through a separate SQLite query on the same file, which shows what has
 * been committed rather than what the store reports.
 */
#include "libcore/data_storing/app_settings.h"
#include "libcore/data_storing/object_json.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using core::data_storing::AppSettings;
using core::data_storing::exportAsJson;
using core::data_storing::importFromJson;
using core::data_storing::subobjectID;
using test_support::sqliteQuery;

namespace {

// Gives the raw stream form that the document stores as Base64. The stream version is pinned
// because the byte layout of a QVariant depends on it. An int takes nine bytes: four for the type,
// one null flag and four for the number.
QByteArray variantBytes(QVariant const& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << value;
    return bytes;
}

class ObjectJson : public ::testing::Test
{
protected:
    ObjectJson() { reopen(); }

    // A store closed and opened again on the same file: what the next start of the program sees.
    void reopen()
    {
        // The old store is destroyed before the new one is constructed. A plain assignment would
        // build the new store first, leaving two open on the same file for a moment.
        store_.reset();
        store_ = std::make_unique<AppSettings>(path_, vz::log::Channel::Settings);
    }

    AppSettings& store() { return *store_; }

    // Returns an object that no list refers to yet, so a reopen deletes it unless the caller links
    // it. A failed write is reported with EXPECT because ASSERT needs a function returning void;
    // the identifier is returned either way.
    int newObject(QVariantMap const& values = {})
    {
        int const id = store().createObject();
        for (auto it = values.begin(); it != values.end(); ++it)
            EXPECT_TRUE(store().setValue(id, it.key(), it.value()));
        return id;
    }

    // The list position is the index in ids, and -1 stands for an empty place. ASSERT only leaves
    // this helper, so the calling test carries on after a failed link.
    void link(int parent, QString const& field, QVector<int> const& ids)
    {
        ASSERT_TRUE(store().setObjectsID(parent, field, ids, false));
    }

    // The identifier the next object gets; a second call that is exactly one higher proves that nothing was
    // created in between.
    int nextObjectID() { return store().createObject(); }

    // Answers "1" while the object has no field name, "0" once it sits in some parent's list. An
    // identifier without a row matches neither.
    QString isUnreferenced(int id)
    {
        return sqliteQuery(path_, QStringLiteral("SELECT field_name IS NULL FROM object WHERE id = %1;").arg(id));
    }

    // A scene-like tree with a gap in a list, nested lists, binary and container values and non-ASCII names.
    int sampleTree()
    {
        int const top = newObject({{QStringLiteral("name"), QStringLiteral("Scène 1")},
                                   {QStringLiteral("opacity"), 0.5},
                                   {QStringLiteral("geometry"), QRect(1, 2, 30, 40)}});
        // The explicit length of 6 is needed: the array starts with a zero byte, and without a
        // length the constructor would stop there and store nothing.
        int const first = newObject({{QStringLiteral("source"), QByteArray("\0\x01raw\xff", 6)}});
        int const effect = newObject({{QStringLiteral("stack"), QStringList{QStringLiteral("blur"), QString()}},
                                      {QStringLiteral("settings"), QVariantMap{{QStringLiteral("k"), 3}}}});
        int const empty = newObject();
        int const extra = newObject({{QStringLiteral("größe"), 7}});
        link(first, QStringLiteral("effects"), {effect});
        // The gap stands between two objects, so a reader that dropped it would shift the last one
        // from index 2 to index 1.
        link(top, QStringLiteral("layers"), {first, -1, empty});
        link(top, QStringLiteral("überlagerung"), {extra});
        return top;
    }

    // Declaration order matters here: path_ is computed from folder_, and members are destroyed in
    // reverse, so the store closes its file before the folder object goes away.
    test_support::TempFolder folder_;
    QString const path_ = QString::fromStdString((folder_.path() / "settings").string());
    std::unique_ptr<AppSettings> store_;
};

TEST_F(ObjectJson, ExportsValuesSortedAsBase64OfTheirStreamForm)
{
    // Written in reverse order on purpose: the document sorts by name whatever the store returns.
    int const id = newObject();
    ASSERT_TRUE(store().setValue(id, QStringLiteral("zeta"), 5));
    ASSERT_TRUE(store().setValue(id, QStringLiteral("alpha"), true));

    // QDataStream of QVariant(true) is 00000001 00 01, of QVariant(5) 00000002 00 00000005.
    EXPECT_EQ(exportAsJson(store(), id),
              QByteArray("{\"values\":{\"alpha\":\"AAAAAQAB\",\"zeta\":\"AAAAAgAAAAAF\"}}\n"));
}

TEST_F(ObjectJson, ExportsGapsAsNullAndLeavesEmptyMembersOut)
{
    // Three cases that look alike must stay distinct: an object without content is written as {},
    // an empty place as null, and a list or value section with nothing in it is omitted. Asking
    // for object -1 gives null for the whole document.
    int const top = newObject();
    link(top, QStringLiteral("list"), {newObject(), -1, newObject({{QStringLiteral("v"), 1}})});

    EXPECT_EQ(exportAsJson(store(), top),
              QByteArray("{\"subobjects\":{\"list\":[{},null,{\"values\":{\"v\":\"AAAAAgAAAAAB\"}}]}}\n"));
    EXPECT_EQ(exportAsJson(store(), newObject()), QByteArray("{}\n"));
    EXPECT_EQ(exportAsJson(store(), -1), QByteArray("null\n"));
}

TEST_F(ObjectJson, ImportBuildsAnEqualUnreferencedTreeWithNewIdentifiers)
{
    int const original = sampleTree();
    // Links the original below the root so that it outlives the reopen at the end, while the copy,
    // left unlinked, does not.
    link(0, QStringLiteral("scene"), {original});
    QByteArray const json = exportAsJson(store(), original);

    int const copy = importFromJson(store(), json);
    ASSERT_GT(copy, original);
    // Identifiers are not part of the document, so an equal tree exports to the very same bytes.
    EXPECT_EQ(exportAsJson(store(), copy), json);

    // Equal text alone could hide an error made the same way in both exports, so values, gaps and
    // raw bytes are also compared through the store.
    EXPECT_EQ(store().getValues(copy), store().getValues(original));
    QVector<int> const layers = store().getObjectsID(copy, QStringLiteral("layers"));
    ASSERT_EQ(layers.size(), 3);
    EXPECT_GT(layers[0], copy);
    EXPECT_EQ(layers[1], -1);
    EXPECT_GT(layers[2], copy);
    QVariant source;
    ASSERT_TRUE(store().getValue(layers[0], QStringLiteral("source"), source));
    EXPECT_EQ(source.toByteArray(), QByteArray("\0\x01raw\xff", 6));
    EXPECT_EQ(store().getObjectsID(copy, QString::fromUtf8("überlagerung")).size(), 1);

    // The caller links the copy; until then the next start deletes it.
    EXPECT_EQ(isUnreferenced(copy), QStringLiteral("1"));
    // Only the top of an imported tree is left for the caller to link; the objects below it are
    // already linked to their parents.
    EXPECT_EQ(isUnreferenced(layers[0]), QStringLiteral("0"));
    reopen();
    EXPECT_TRUE(store().getValues(copy).empty());
    EXPECT_FALSE(store().getValues(original).empty());
}

TEST_F(ObjectJson, ImportReadsNullAndCommentedDocuments)
{
    // A document of null is accepted and yields a new, empty object rather than -1, so it cannot
    // be told from a document of {}.
    int const empty = importFromJson(store(), "null");
    ASSERT_GT(empty, 0);
    EXPECT_TRUE(store().getValues(empty).empty());
    EXPECT_TRUE(store().getChildren(empty).empty());

    int const commented = importFromJson(store(), "/* a layer */ {\"values\": {\"v\": \"AAAAAgAAAAAF\"}} // copied\n");
    ASSERT_GT(commented, empty);
    QVariant value;
    ASSERT_TRUE(store().getValue(commented, QStringLiteral("v"), value));
    EXPECT_EQ(value, QVariant(5));
}

TEST_F(ObjectJson, DeepTreesRoundTrip)
{
    // Each object stores its own depth, 0 to 100, so a level that was lost, repeated or swapped
    // changes the exported text.
    int const top = newObject({{QStringLiteral("depth"), 0}});
    int parent = top;
    for (int depth = 1; depth <= 100; ++depth) {
        int const child = newObject({{QStringLiteral("depth"), depth}});
        link(parent, QStringLiteral("child"), {child});
        parent = child;
    }
    QByteArray const json = exportAsJson(store(), top);
    int const copy = importFromJson(store(), json);
    ASSERT_NE(copy, -1);
    EXPECT_EQ(exportAsJson(store(), copy), json);
}

TEST_F(ObjectJson, ImportInsideAnOpenTransactionLeavesTheOutcomeToItsOwner)
{
    QByteArray const json = exportAsJson(store(), sampleTree());

    ASSERT_TRUE(store().beginTransaction());
    // This object is created inside the transaction as well, so the comparison below shows that
    // the import made a new object after it.
    int const before = nextObjectID();
    int const inside = importFromJson(store(), json);
    ASSERT_GT(inside, before);
    // Still open: the import neither committed nor rolled back.
    ASSERT_TRUE(store().rollbackTransaction());
    EXPECT_TRUE(store().getValues(inside).empty());
    EXPECT_TRUE(store().getChildren(inside).empty());

    int const own = importFromJson(store(), json);
    ASSERT_NE(own, -1);
    // With nothing open the rollback returns false, which shows that the import closed the
    // transaction it needed for itself.
    EXPECT_FALSE(store().rollbackTransaction()) << "the import left its own transaction open";
    // Committed: another process sees it.
    EXPECT_EQ(sqliteQuery(path_, QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(own)),
              QStringLiteral("3"));
}

QByteArray unknownUserType()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << quint32(QMetaType::User) << QByteArray("NoSuchType") << qint8(0);
    return bytes.toBase64();
}

// Wraps an empty object in the given number of one-element lists: nested(1) is
// {"subobjects":{"a":[{}]}}. The brackets balance at any depth, so the text is well-formed JSON
// and each level adds three nested brackets, 6000 for a depth of 2000.
QByteArray nested(int depth)
{
    return QByteArray("{\"subobjects\":{\"a\":[").repeated(depth) + "{}" + QByteArray("]}}").repeated(depth);
}

TEST_F(ObjectJson, RefusesDocumentsOfTheWrongFormWithoutWritingAnything)
{
    struct Case
    {
        char const* what;
        QByteArray json;
    };
    // The length cases vary the nine bytes of the integer 5: the truncated one decodes to seven
    // bytes, cutting the number in half, and the one with bytes left over has ten. The deep case
    // puts its bad value behind valid ones, so an import that writes while it reads would already
    // have created objects.
    Case const cases[] = {
        {"not JSON", "{\"values\":"},
        {"empty text", ""},
        {"a number at the top", "5"},
        {"a string at the top", "\"text\""},
        {"an array at the top", "[{}]"},
        {"values not an object", "{\"values\":[\"AAAAAgAAAAAF\"]}"},
        {"values null", "{\"values\":null}"},
        {"a value that is a number", "{\"values\":{\"a\":5}}"},
        {"a value that is an object", "{\"values\":{\"a\":{}}}"},
        {"a value that is not Base64", "{\"values\":{\"a\":\"!not base64!\"}}"},
        {"a value of no bytes", "{\"values\":{\"a\":\"\"}}"},
        {"a truncated value", "{\"values\":{\"a\":\"AAAAAgAAAA==\"}}"},
        {"a value with bytes left over", "{\"values\":{\"a\":\"" + (variantBytes(5) + "x").toBase64() + "\"}}"},
        {"a value of an unknown type", "{\"values\":{\"a\":\"" + unknownUserType() + "\"}}"},
        {"subobjects not an object", "{\"subobjects\":[[{}]]}"},
        {"a field that is an object", "{\"subobjects\":{\"x\":{}}}"},
        {"a field that is null", "{\"subobjects\":{\"x\":null}}"},
        {"an element that is a number", "{\"subobjects\":{\"x\":[{},1]}}"},
        {"an element that is an array", "{\"subobjects\":{\"x\":[[]]}}"},
        {"a bad value deep in the tree after good ones",
         "{\"values\":{\"ok\":\"AAAAAgAAAAAF\"},\"subobjects\":{\"x\":[{\"subobjects\":{\"y\":[null,{\"values\":{\"a\":"
         "true}}]}}]}}"},
        {"nesting deeper than the reader follows", nested(2000)},
    };
    // The second pass runs all cases in one transaction. An import that refused a document by
    // rolling back would end it, and the final rollback would then return false instead of true.
    for (bool insideTransaction : {false, true}) {
        if (insideTransaction) {
            ASSERT_TRUE(store().beginTransaction());
        }
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (insideTransaction ? " (inside a transaction)" : ""));
            // Creating an object is the probe itself, so it uses up one identifier; the next must
            // be exactly one higher if the import created nothing that remained.
            int const before = nextObjectID();
            EXPECT_EQ(importFromJson(store(), c.json), -1);
            EXPECT_EQ(nextObjectID(), before + 1);
        }
        // Outside a transaction there must be nothing left open to roll back.
        EXPECT_EQ(store().rollbackTransaction(), insideTransaction);
    }
}

TEST_F(ObjectJson, ExportOfTheRootOrOfALoopWritesEachObjectOnce)
{
    int const settings = newObject({{QStringLiteral("v"), 1}});
    link(0, QStringLiteral("settings"), {settings});
    // The root is its own child under "root": that repeat is written as null.
    EXPECT_EQ(exportAsJson(store(), 0),
              QByteArray("{\"subobjects\":{\"root\":[null],\"settings\":[{\"values\":{\"v\":\"AAAAAgAAAAAB\"}}]}}\n"));

    // Linking an object below its own child makes a loop a -> b -> a.
    int const a = newObject();
    int const b = newObject({{QStringLiteral("v"), 1}});
    link(0, QStringLiteral("a"), {a});
    link(a, QStringLiteral("kids"), {b});
    link(b, QStringLiteral("back"), {a});
    QByteArray const json = exportAsJson(store(), a);
    EXPECT_EQ(json, QByteArray("{\"subobjects\":{\"kids\":[{\"subobjects\":{\"back\":[null]},\"values\":{\"v\":"
                               "\"AAAAAgAAAAAB\"}}]}}\n"));
    // What was written imports as a tree without the loop.
    int const copy = importFromJson(store(), json);
    ASSERT_NE(copy, -1);
    // A list holding only null reads back as empty, whereas the gap between two objects in the
    // sample tree comes back as -1.
    QVector<int> const kids = store().getObjectsID(copy, QStringLiteral("kids"));
    ASSERT_EQ(kids.size(), 1);
    EXPECT_TRUE(store().getObjectsID(kids[0], QStringLiteral("back")).isEmpty());
}

TEST_F(ObjectJson, SubobjectIDFindsOrCreatesAlongThePath)
{
    int const start = newObject();
    int probe = nextObjectID();
    // An empty path takes no step and returns the starting object, for the root as well.
    EXPECT_EQ(subobjectID(store(), start, {}), start);
    EXPECT_EQ(subobjectID(store(), 0, {}), 0);

    // Neither step exists yet, so both are created; identifiers above the probe show that they are
    // new.
    int const panel = subobjectID(store(), 0, {QStringLiteral("ui"), QStringLiteral("panel")});
    ASSERT_GT(panel, probe);
    int const ui = store().getObjectIDAt(0, QStringLiteral("ui"), 0);
    ASSERT_GT(ui, probe);
    EXPECT_EQ(store().getObjectIDAt(ui, QStringLiteral("panel"), 0), panel);

    // A fresh probe is taken because the creations above have moved the next identifier on.
    probe = nextObjectID();
    EXPECT_EQ(subobjectID(store(), 0, {QStringLiteral("ui"), QStringLiteral("panel")}), panel);
    EXPECT_EQ(subobjectID(store(), ui, {QStringLiteral("panel")}), panel);
    EXPECT_EQ(nextObjectID(), probe + 1) << "a path that exists must create nothing";

    // The path survives the next start: every step is linked.
    reopen();
    EXPECT_EQ(subobjectID(store(), 0, {QStringLiteral("ui"), QStringLiteral("panel")}), panel);
}

TEST_F(ObjectJson, SubobjectIDFillsAnEmptyFirstPlaceAndKeepsTheRestOfTheList)
{
    int const parent = subobjectID(store(), 0, {QStringLiteral("parent")});
    int const second = newObject({{QStringLiteral("v"), 2}});
    int const third = newObject({{QStringLiteral("v"), 3}});
    // The leading -1 keeps index 0 free, so the existing objects sit at 1 and 2. The lookup must
    // fill that place in the stored list: replacing the list with the new child alone would unlink
    // the other two, and the reopen would delete them.
    link(parent, QStringLiteral("x"), {-1, second, third});

    int const first = subobjectID(store(), parent, {QStringLiteral("x")});
    ASSERT_GT(first, third);
    EXPECT_EQ(store().getObjectsID(parent, QStringLiteral("x")), (QVector<int>{first, second, third}));
    reopen();
    EXPECT_EQ(store().getObjectsID(parent, QStringLiteral("x")), (QVector<int>{first, second, third}));
    EXPECT_FALSE(store().getValues(third).empty());
}

TEST_F(ObjectJson, SubobjectIDReportsAStepThatCannotBeLinked)
{
    // No object 9999 exists to link a child to; a child made anyway would vanish at the next start.
    EXPECT_EQ(subobjectID(store(), 9999, {QStringLiteral("a")}), -1);
}

// Stands outside the fixture because it needs a store whose path cannot be opened.
TEST(ObjectJsonBrokenStore, EveryFunctionFailsQuietly)
{
    test_support::TempFolder folder;
    // A folder that cannot be created: its parent is a regular file.
    std::ofstream(folder.path() / "file") << "x";
    // The unnamed stream above is destroyed at the end of its statement, so the regular file
    // exists on disk before the store tries to use it as a folder.
    AppSettings store(QString::fromStdString((folder.path() / "file" / "settings").string()),
                      vz::log::Channel::Settings);

    EXPECT_EQ(subobjectID(store, 0, {QStringLiteral("a")}), -1);
    EXPECT_EQ(importFromJson(store, "{\"values\":{\"v\":\"AAAAAgAAAAAF\"}}"), -1);
    // This document holds no values, so the failure must come from creating the object and not
    // from writing a value.
    EXPECT_EQ(importFromJson(store, "{}"), -1);
    // Export has no failure result here: an unusable store gives the same text as an object
    // without content.
    EXPECT_EQ(exportAsJson(store, 0), QByteArray("{}\n"));
}

} // namespace
