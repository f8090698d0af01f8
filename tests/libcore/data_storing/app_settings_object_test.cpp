/*
 * Tests persistent objects and their transaction guard, first in this process and then across
 * program starts. Item stands in for a real settings class: it saves its values and children and
 * records how often it was loaded and with which flags it was saved. Results are checked twice,
 * through the objects and through SQL queries on the settings file, which see committed data only.
 * Tests of a later start run the disabled Child tests in processes with a data folder of their
 * own, because the store stays open for the whole life of a process. Parent and child agree on the
 * object names and values, so the two must be changed together.
 */
#include "libcore/data_storing/app_settings.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

using core::AppSettingsObject;
using test_support::runChild;
using test_support::sqliteQuery;

namespace {

// A persistent object the way the program's own classes are written: a name and a count of its own and a list of
// child items, saved with the structure-only flag honoured.
class Item : public AppSettingsObject
{
public:
    explicit Item(QString n = QString(), int c = 0) : name(std::move(n)), count(c) {}

    // Replaces the whole state from the store. The children are rebuilt from the stored list of
    // IDs, each loading its own subtree in turn, so pointers to earlier children are invalid
    // afterwards.
    void loadFromSettings() override
    {
        ++loads;
        name = getValue(QStringLiteral("name"), QStringLiteral("unnamed")).toString();
        count = getValue(QStringLiteral("count"), 0).toInt();
        children.clear();
        for (int const id : getObjectsID(QStringLiteral("children"))) {
            children.push_back(std::make_unique<Item>());
            children.back()->load(id);
        }
    }

    // Saves depth first. With full false the name and count are skipped, but the children are
    // still visited and the list is written again.
    bool saveToSettings(bool full) override
    {
        flags.push_back(full);
        if (full && !(setValue(QStringLiteral("name"), name) && setValue(QStringLiteral("count"), count)))
            return false;
        QVector<int> ids;
        for (auto const& child : children) {
            // A new child has no ID until it has been saved, so the save must come before its ID
            // is put in the list. The first failure ends the save, and a list with a missing child
            // is not written.
            if (!child->save(full))
                return false;
            ids.append(child->ID());
        }
        // A child that is no longer in the list is left in the file as an unreferenced object;
        // WriteTree counts on this.
        return setObjectsID(QStringLiteral("children"), ids, false);
    }

    // Returns the new child, so calls can be chained downwards: add("camera").add("blur") puts
    // blur below camera. The reference survives later additions, because the vector holds pointers
    // and the items themselves do not move.
    Item& add(QString n, int c = 0)
    {
        children.push_back(std::make_unique<Item>(std::move(n), c));
        return *children.back();
    }

    QString name;
    int count = 0;
    std::vector<std::unique_ptr<Item>> children;
    // loads and flags exist for the tests: how many times loadFromSettings ran, and the argument
    // of each saveToSettings call in order.
    int loads = 0;
    std::vector<bool> flags;
};

QString settingsFile()
{
    return core::misc::settingsPath();
}

// Finds the settings file of a child process by exchanging the data folder at the front of this
// process's path. With a data folder /a and a file /a/x/y, the data home /b gives /b/x/y. This
// works only while the settings path begins with the data location.
QString settingsFileIn(QString const& dataHome)
{
    return dataHome + core::misc::settingsPath().mid(core::misc::dataLocation().size());
}

// Reads the file apart from the program's open store, so writes in an uncommitted transaction do
// not show up here.
QString sql(QString const& statement)
{
    return sqliteQuery(settingsFile(), statement);
}

QString objectCount()
{
    return sql(QStringLiteral("SELECT count(*) FROM object;"));
}

// Gives "1" while no field of another object refers to this one and "0" once it is linked.
QString isUnreferenced(int id)
{
    return sql(QStringLiteral("SELECT field_name IS NULL FROM object WHERE id = %1;").arg(id));
}

// Printed by the child that ends like a crash and looked for by the test that started it, as proof
// that it got to its end.
char const kChildDone[] = "child done";

// Ends a child without running any destructor, as a crash would: the store is never closed.
[[noreturn]] void exitLikeACrash()
{
    std::printf("%s\n", kChildDone);
    // _Exit does not flush the standard streams, so without this the line could be lost in the
    // buffer.
    std::fflush(stdout);
    // The exit status is set by hand, because the test framework does not get to return its own
    // result.
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

QString dataHomeOf(test_support::TempFolder const& folder)
{
    return QString::fromStdString(folder.str());
}

// ---- In this process, on the process-wide store --------------------------------------------------------------

TEST(PersistentObject, UnboundInstanceReadsDefaultsAndCreatesNothing)
{
    // Opens the store first, so that whatever opening adds to the file is already in the count
    // taken next.
    core::settingsStore();
    QString const before = objectCount();

    Item item;
    // Starts as true, so that the check below proves that the call cleared it.
    bool found = true;
    EXPECT_EQ(item.getValue(QStringLiteral("name"), QStringLiteral("default"), &found), QStringLiteral("default"));
    EXPECT_FALSE(found);
    EXPECT_EQ(item.getObjectID(QStringLiteral("child")), -1);
    EXPECT_TRUE(item.getObjectsID(QStringLiteral("children")).isEmpty());
    EXPECT_TRUE(item.getChildrens().empty());
    EXPECT_TRUE(item.exportObject().isEmpty());
    // Deleting is tried as well, since on an unbound instance it must not bind one just to remove
    // a value.
    item.deleteValue(QStringLiteral("name"));

    EXPECT_EQ(item.ID(), -1);
    EXPECT_EQ(objectCount(), before);
}

TEST(PersistentObject, FirstWriteBindsANewUnreferencedObject)
{
    Item item;
    ASSERT_TRUE(item.setValue(QStringLiteral("name"), QStringLiteral("loose")));
    // IDs of new objects are above 0, which belongs to the root.
    ASSERT_GT(item.ID(), 0);
    EXPECT_EQ(item.getValue(QStringLiteral("name")), QStringLiteral("loose"));
    EXPECT_EQ(isUnreferenced(item.ID()), QStringLiteral("1"));

    Item linked;
    // linked has no object of its own yet, so writing the reference creates one, and its ID comes
    // after that of item. The reference is what turns item from unreferenced into linked.
    ASSERT_TRUE(linked.setObjectID(QStringLiteral("child"), item.ID(), false));
    ASSERT_GT(linked.ID(), item.ID());
    EXPECT_EQ(linked.getObjectID(QStringLiteral("child")), item.ID());
    EXPECT_EQ(isUnreferenced(item.ID()), QStringLiteral("0"));

    Item initialised;
    initialised.initIntoSettings();
    EXPECT_GT(initialised.ID(), linked.ID());
    // initIntoSettings binds the instance without loading it, and a second call keeps the object
    // it already has.
    EXPECT_EQ(initialised.loads, 0);
    int const id = initialised.ID();
    initialised.initIntoSettings();
    EXPECT_EQ(initialised.ID(), id);
}

TEST(PersistentObject, SavedTreeLoadsBackFromItsRootNode)
{
    Item scene;
    scene.initFromRoot(QStringLiteral("scene"));
    // A node that did not exist before is loaded too, so the name is the default from
    // loadFromSettings and no longer the empty one from the constructor.
    EXPECT_EQ(scene.loads, 1);
    EXPECT_EQ(scene.name, QStringLiteral("unnamed"));
    scene.name = QStringLiteral("Scene 1");
    // blur becomes a child of camera, while screen on the next line is a child of scene. That
    // gives the tree a second level for the load to walk.
    scene.add(QStringLiteral("camera"), 1).add(QStringLiteral("blur"), 3);
    scene.add(QStringLiteral("screen"), 2);
    ASSERT_TRUE(scene.save(true));
    EXPECT_EQ(scene.flags, std::vector<bool>{true});
    EXPECT_EQ(scene.children[0]->children[0]->flags, std::vector<bool>{true});

    // A second instance on the same node sees only what the store returns, not the state left in
    // scene.
    Item loaded;
    loaded.initFromRoot(QStringLiteral("scene"));
    EXPECT_EQ(loaded.ID(), scene.ID());
    EXPECT_EQ(loaded.name, QStringLiteral("Scene 1"));
    ASSERT_EQ(loaded.children.size(), 2u);
    EXPECT_EQ(loaded.children[1]->name, QStringLiteral("screen"));
    ASSERT_EQ(loaded.children[0]->children.size(), 1u);
    EXPECT_EQ(loaded.children[0]->children[0]->count, 3);
    // Both children are kept under one field name, so the name is counted once.
    EXPECT_EQ(loaded.getChildrens().count(QStringLiteral("children")), 1u);

    // A structure-only save leaves the stored values as they are.
    loaded.name = QStringLiteral("renamed");
    ASSERT_TRUE(loaded.save(false));
    EXPECT_EQ(loaded.children[0]->children[0]->flags, std::vector<bool>{false});
    Item again;
    again.initFromRoot(QStringLiteral("scene"));
    // "renamed" was set in memory but not written, so the earlier name is still there.
    EXPECT_EQ(again.name, QStringLiteral("Scene 1"));
}

TEST(PersistentObject, RootTreePathIsCreatedOnceAndFoundAfterwards)
{
    Item first;
    first.initFromRootTree({QStringLiteral("ui"), QStringLiteral("panels"), QStringLiteral("audio")});
    ASSERT_GT(first.ID(), 0);
    // Taken after the path exists. The second walk along the same names must leave the number of
    // objects unchanged.
    QString const count = objectCount();

    Item second;
    second.initFromRootTree({QStringLiteral("ui"), QStringLiteral("panels"), QStringLiteral("audio")});
    EXPECT_EQ(second.ID(), first.ID());
    EXPECT_EQ(second.loads, 1);
    EXPECT_EQ(objectCount(), count);
    // Every step is linked from the root, so the path survives the next start.
    EXPECT_EQ(sql(QStringLiteral("SELECT o.field_name FROM object o JOIN object p ON o.parent_id = p.id "
                                 "JOIN object g ON p.parent_id = g.id WHERE o.id = %1 AND g.field_name = 'ui';")
                      .arg(first.ID())),
              QStringLiteral("audio"));
}

TEST(PersistentObject, ExportedObjectImportsAsAnUnreferencedCopy)
{
    Item layer(QStringLiteral("layer"), 4);
    layer.add(QStringLiteral("player"), 5);
    ASSERT_TRUE(layer.save(true));

    Item copy;
    // The import creates new objects for the whole tree, binds the copy to the new top one and
    // loads it, which is why loads is 1 and the child has another ID than the original.
    ASSERT_TRUE(copy.importObject(layer.exportObject()));
    EXPECT_GT(copy.ID(), layer.ID());
    EXPECT_EQ(copy.loads, 1);
    EXPECT_EQ(copy.name, QStringLiteral("layer"));
    ASSERT_EQ(copy.children.size(), 1u);
    EXPECT_EQ(copy.children[0]->count, 5);
    EXPECT_NE(copy.children[0]->ID(), layer.children[0]->ID());
    EXPECT_EQ(isUnreferenced(copy.ID()), QStringLiteral("1"));

    int const id = copy.ID();
    EXPECT_FALSE(copy.importObject("this is not JSON"));
    // Valid JSON, but an array and not an object. A refused import must leave the binding alone
    // and must not load again.
    EXPECT_FALSE(copy.importObject("[1, 2]"));
    EXPECT_EQ(copy.ID(), id);
    EXPECT_EQ(copy.loads, 1);
}

TEST(PersistentObject, DeleteObjectsRemovesWholeSubtrees)
{
    Item layer(QStringLiteral("layer"));
    layer.add(QStringLiteral("player")).add(QStringLiteral("effect"));
    ASSERT_TRUE(layer.save(true));
    // Noted before the deletion. The effect is a child of the deleted player, so its absence
    // afterwards shows that the subtree went too.
    int const effect = layer.children[0]->children[0]->ID();

    // The -1 of an unbound instance in the list is passed over and does not make the call fail.
    EXPECT_TRUE(AppSettingsObject::deleteObjects({-1, layer.children[0]->ID()}));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM object WHERE id = %1;").arg(effect)), QStringLiteral("0"));
    // Object 0 is the root that everything else hangs from; the call refuses it and it stays in
    // the file.
    EXPECT_FALSE(AppSettingsObject::deleteObjects({0}));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM object WHERE id = 0;")), QStringLiteral("1"));
}

TEST(TransactionGuard, CommitMakesTheWritesVisibleToOthers)
{
    Item item;
    ASSERT_TRUE(item.setValue(QStringLiteral("before"), 1));
    QString const count = QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(item.ID());

    AppSettingsObject::TransactionGuard guard;
    ASSERT_TRUE(guard.isOpen());
    ASSERT_TRUE(item.setValue(QStringLiteral("inside"), 2));
    // Still 1: only "before" is committed. After the commit the same query gives 2.
    EXPECT_EQ(sql(count), QStringLiteral("1"));
    EXPECT_TRUE(guard.commit());
    EXPECT_FALSE(guard.isOpen());
    EXPECT_EQ(sql(count), QStringLiteral("2"));
    // A guard commits once; after that it is closed and a further commit reports false.
    EXPECT_FALSE(guard.commit());
}

TEST(TransactionGuard, DestructionWithoutCommitRollsBack)
{
    Item item;
    ASSERT_TRUE(item.setValue(QStringLiteral("kept"), 1));
    // Kept outside the block because the child instance is destroyed together with the guard, and
    // its ID is needed for the query afterwards.
    int childID = -1;
    {
        AppSettingsObject::TransactionGuard guard;
        ASSERT_TRUE(guard.isOpen());
        ASSERT_TRUE(item.setValue(QStringLiteral("kept"), 2));
        ASSERT_TRUE(item.setValue(QStringLiteral("dropped"), 3));
        Item child;
        // Creates an object inside the transaction, so that the rollback is checked for new
        // objects as well as for values.
        ASSERT_TRUE(child.save(true));
        childID = child.ID();
    }
    bool found = true;
    item.getValue(QStringLiteral("dropped"), QVariant(), &found);
    EXPECT_FALSE(found);
    // The overwritten value is back at 1 and not deleted, so the rollback restored what was there
    // before.
    EXPECT_EQ(item.getValue(QStringLiteral("kept")), QVariant(1));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM object WHERE id = %1;").arg(childID)), QStringLiteral("0"));
}

// A saver that brackets its writes in a guard of its own works the same inside a guard of its caller's: the inner
// guard is open, its commit leaves the decision to the outer one, and its rollback undoes its own writes only.
TEST(TransactionGuard, GuardsNestAndTheOutermostDecides)
{
    Item item;
    ASSERT_TRUE(item.setValue(QStringLiteral("v"), 0));
    // The first placeholder takes the object ID and the second the value name, so the arg calls
    // must stay in that order.
    QString const stored = QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1 AND name = '%2';");
    {
        AppSettingsObject::TransactionGuard outer;
        ASSERT_TRUE(outer.isOpen());
        ASSERT_TRUE(item.setValue(QStringLiteral("outer"), 1));
        {
            AppSettingsObject::TransactionGuard inner;
            EXPECT_TRUE(inner.isOpen());
            ASSERT_TRUE(item.setValue(QStringLiteral("v"), 1));
            EXPECT_TRUE(inner.commit());
            EXPECT_FALSE(inner.isOpen());
        }
        {
            // Destroyed without a commit at the end of its block. This undoes "dropped" but
            // neither "outer" nor the 1 already committed by the inner guard.
            AppSettingsObject::TransactionGuard dropped;
            ASSERT_TRUE(dropped.isOpen());
            ASSERT_TRUE(item.setValue(QStringLiteral("dropped"), 2));
        }
        EXPECT_TRUE(outer.isOpen());
        EXPECT_EQ(item.getValue(QStringLiteral("v")), QVariant(1));
        EXPECT_EQ(item.getValue(QStringLiteral("outer")), QVariant(1)) << "the inner rollback kept it";
        // An invalid variant means that nothing is stored under the name, since no default was
        // given.
        EXPECT_FALSE(item.getValue(QStringLiteral("dropped")).isValid());
        EXPECT_EQ(sql(stored.arg(item.ID()).arg(QStringLiteral("outer"))), QStringLiteral("0"))
            << "nothing is committed before the outermost guard commits";
        EXPECT_TRUE(outer.commit());
    }
    EXPECT_EQ(sql(stored.arg(item.ID()).arg(QStringLiteral("outer"))), QStringLiteral("1"));
    EXPECT_EQ(item.getValue(QStringLiteral("v")), QVariant(1));

    {
        AppSettingsObject::TransactionGuard outer;
        // Declared after outer and therefore destroyed before it, so the levels are closed from
        // the inside out. The inner commit succeeds, but outer has none, so v goes back from 2 to
        // 1.
        AppSettingsObject::TransactionGuard inner;
        ASSERT_TRUE(item.setValue(QStringLiteral("v"), 2));
        EXPECT_TRUE(inner.commit());
    }
    EXPECT_EQ(item.getValue(QStringLiteral("v")), QVariant(1)) << "the outer rollback undid the committed inner level";

    // Nothing was left open: a new guard begins the transaction itself.
    AppSettingsObject::TransactionGuard next;
    EXPECT_TRUE(next.isOpen());
    EXPECT_TRUE(next.commit());
}

TEST(TransactionGuard, FailedCommitKeepsTheGuardOpen)
{
    Item item;
    {
        AppSettingsObject::TransactionGuard guard;
        ASSERT_TRUE(guard.isOpen());
        ASSERT_TRUE(item.setValue(QStringLiteral("v"), 1));
        // Ended behind the guard's back, so that its own commit fails.
        ASSERT_TRUE(core::settingsStore().commitTransaction());
        // The guard still counts as open after the failed commit, so its destructor runs with no
        // transaction left in the store. The guard that follows shows that the store can begin a
        // new one regardless.
        EXPECT_FALSE(guard.commit());
        EXPECT_TRUE(guard.isOpen());
    }
    AppSettingsObject::TransactionGuard next;
    EXPECT_TRUE(next.isOpen());
}

// ---- Later starts of the program, each a process of its own ----------------------------------------------------

TEST(NextStart, UnreferencedObjectsAreDeletedAndLinkedOnesLoad)
{
    test_support::TempFolder home;
    // The first child writes and ends, the second opens the same file as a later start would.
    // Deleting unreferenced objects belongs to that second opening, which is why they are counted
    // between the two.
    runChild("WriteTree", dataHomeOf(home));
    QString const file = settingsFileIn(dataHomeOf(home));
    // The loose object and the dropped child are still in the file.
    EXPECT_EQ(sqliteQuery(file, QStringLiteral("SELECT count(*) FROM object WHERE field_name IS NULL;")),
              QStringLiteral("2"));

    // The five objects of WriteTree (root, scene, c0, c1 and the loose one) come down to three
    // here, as c1 and the loose one have no reference.
    runChild("ReadTree", dataHomeOf(home));
    EXPECT_EQ(sqliteQuery(file, QStringLiteral("SELECT count(*) FROM object WHERE field_name IS NULL;")),
              QStringLiteral("0"));
    // Root, scene and the one child still in its list.
    EXPECT_EQ(sqliteQuery(file, QStringLiteral("SELECT count(*) FROM object;")), QStringLiteral("3"));
}

TEST(NextStart, StoreThatCannotOpenFailsQuietly)
{
    test_support::TempFolder home;
    // The data folder is a regular file, so the settings folder cannot be made.
    std::ofstream(home.path() / "data") << "x";
    runChild("BrokenStore", QString::fromStdString((home.path() / "data").string()));
}

TEST(ResetSettings, WithoutAFileSucceedsAndCreatesNone)
{
    test_support::TempFolder home;
    // A process of its own is needed, because here the store of this one may already have made its
    // file.
    runChild("ResetWithoutFile", dataHomeOf(home));
}

TEST(ResetSettings, RemovesTheFileSoTheNextStartIsEmpty)
{
    test_support::TempFolder home;
    // The child dies without closing its store: nothing it wrote, before or after the reset, may come back
    // through the write-ahead log it leaves behind.
    QProcess crashing;
    // Started and awaited in two steps in place of runChild, since this child skips the normal end
    // of a test program and is recognised by the line it prints.
    test_support::startChild(crashing, "ResetAndCrash", {{QStringLiteral("VEZMORA_DATA_HOME"), dataHomeOf(home)}});
    test_support::expectChildEnded(crashing, "ResetAndCrash", QString::fromLatin1(kChildDone));
    // Opens the same data home again, after the crashed child has gone.
    runChild("ReadAfterReset", dataHomeOf(home));
}

// ---- The children: disabled, so that they only run when a test above starts them -------------------------------

TEST(Child, DISABLED_WriteTree)
{
    Item scene;
    scene.initFromRoot(QStringLiteral("scene"));
    scene.name = QStringLiteral("kept");
    scene.add(QStringLiteral("c0"), 10);
    scene.add(QStringLiteral("c1"), 11);
    // Saved once with both children, so that c1 gets an object and a reference before it is taken
    // out of the list.
    ASSERT_TRUE(scene.save(true));
    // Dropped from the list without deleting: unreferenced, still readable during this run.
    std::unique_ptr<Item> dropped = std::move(scene.children.back());
    scene.children.pop_back();
    // Writes the list again with c0 alone, which takes the reference from c1 but leaves its object
    // in the file.
    ASSERT_TRUE(scene.save(true));
    Item loose;
    ASSERT_TRUE(loose.setValue(QStringLiteral("name"), QStringLiteral("loose")));
    // The moved pointer keeps the instance and its ID alive, so its value can still be read in the
    // run that dropped it.
    EXPECT_EQ(dropped->getValue(QStringLiteral("count")), QVariant(11));
}

TEST(Child, DISABLED_ReadTree)
{
    Item scene;
    scene.initFromRoot(QStringLiteral("scene"));
    EXPECT_EQ(scene.name, QStringLiteral("kept"));
    // Only c0 comes back; the dropped c1 must not return through the stored list.
    ASSERT_EQ(scene.children.size(), 1u);
    EXPECT_EQ(scene.children[0]->name, QStringLiteral("c0"));
    EXPECT_EQ(scene.children[0]->count, 10);
}

TEST(Child, DISABLED_BrokenStore)
{
    Item item(QStringLiteral("x"));
    // With no store there is no object to bind, so the save fails before it reaches the values.
    // Each of the calls below must likewise report failure or do nothing, without an exception or
    // a crash.
    EXPECT_FALSE(item.save(true));
    EXPECT_TRUE(item.flags.empty()) << "saveToSettings must not run without an object";
    EXPECT_FALSE(item.setValue(QStringLiteral("name"), QStringLiteral("y")));
    EXPECT_FALSE(item.setObjectsID(QStringLiteral("children"), {}, false));
    EXPECT_EQ(item.ID(), -1);
    item.initIntoSettings();
    EXPECT_EQ(item.ID(), -1);

    bool found = true;
    // Without a store the caller's default comes back, just as for a value that was never stored.
    EXPECT_EQ(item.getValue(QStringLiteral("name"), 42, &found), QVariant(42));
    EXPECT_FALSE(found);

    Item root;
    root.initFromRoot(QStringLiteral("scene"));
    EXPECT_EQ(root.ID(), -1);
    // The load still runs without an object, so the instance ends up with its default values and
    // the program can go on with them.
    EXPECT_EQ(root.loads, 1);
    EXPECT_EQ(root.name, QStringLiteral("unnamed"));

    EXPECT_FALSE(item.importObject("{}"));
    AppSettingsObject::TransactionGuard guard;
    EXPECT_FALSE(guard.isOpen());
    // A commit without an open transaction reports false, so a saver does not take unsaved data
    // for saved.
    EXPECT_FALSE(guard.commit());
}

TEST(Child, DISABLED_ResetWithoutFile)
{
    EXPECT_TRUE(AppSettingsObject::resetSettings());
    // Resetting must not create a file just to empty it.
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

TEST(Child, DISABLED_ResetAndCrash)
{
    Item item;
    item.initFromRoot(QStringLiteral("settings"));
    ASSERT_TRUE(item.setValue(QStringLiteral("before"), 1));
    // Makes sure that the file was there, so that its absence after the reset is the reset's
    // doing.
    ASSERT_TRUE(QFile::exists(settingsFile()));

    EXPECT_TRUE(AppSettingsObject::resetSettings());
    EXPECT_FALSE(QFile::exists(settingsFile()));
    // The open store goes on with the removed file for the rest of this run.
    EXPECT_TRUE(item.setValue(QStringLiteral("after"), 2));
    // "before" can still be read although its file is gone, so the reset takes effect at the next
    // start and not in the running program.
    EXPECT_EQ(item.getValue(QStringLiteral("before")), QVariant(1));
    // Leaves without closing the store, so any log files it keeps beside the settings file remain
    // for the next start to meet.
    exitLikeACrash();
}

TEST(Child, DISABLED_ReadAfterReset)
{
    Item item;
    // The root node is created anew in an empty store, so neither the value from before the reset
    // nor the one written after it may be found under it.
    item.initFromRoot(QStringLiteral("settings"));
    bool found = true;
    item.getValue(QStringLiteral("before"), QVariant(), &found);
    EXPECT_FALSE(found);
    item.getValue(QStringLiteral("after"), QVariant(), &found);
    EXPECT_FALSE(found);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
