/*
 * Checks the camera list against the real settings store: adding, changing, removing and cropping
 * cameras, the signals sent, and what is read back. The cameras are store objects linked to object
 * 0 under kList. The group under test shows what is held in memory, while a newly built IPCamera
 * shows what was stored. Tests of one process share the store, so the fixture empties the list
 * before each of them. The IPCameraStarts tests instead run the DISABLED_ tests in child processes
 * to cover a first start, a restart and a store that cannot open.
 */
#include "libcore/data_storing/app_settings.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/secrets.h"

#include "tests/libcore/settings/store_queries.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/transaction_elsewhere.h"

#include <QCoreApplication>
#include <QDataStream>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <utility>

using core::settings::IPCamera;
using core::settings::IPCameraDescriptor;
using test_support::runChild;

namespace {

using settings_test::objectExists;

// Has to be the list name IPCamera itself uses; otherwise linkedIds() and the clean-up in SetUp()
// would act on another list.
QString const kList = QStringLiteral("ip_cameras");

core::data_storing::AppSettings& store()
{
    return core::settingsStore();
}

// Authorization follows from the password: without one it is off, so cam("Front") is valid despite
// its empty password. The address ends with the name, so names differing only in case give
// addresses differing only in case.
IPCameraDescriptor cam(QString const& name, QString const& password = QString(), int timeBufferMs = 1000)
{
    return IPCameraDescriptor(name, QStringLiteral("rtsp://127.0.0.1:8554/") + name, timeBufferMs,
                              QStringLiteral("admin"), password, !password.isEmpty(), QRectF(0, 0, 1, 1), false);
}

// Asks the store rather than a group, in list order, so the tests can match ids[1] with the second
// camera.
QVector<int> linkedIds()
{
    return store().getObjectsID(0, kList);
}

// Every signal of a group, in the order emitted.
struct Recorder
{
    // The lambdas capture this and the connections have no receiver object to end them, so a
    // recorder must stay in place for as long as its group can emit. Declaring it after the last
    // preparing call keeps that call's signals out.
    explicit Recorder(IPCamera& group)
    {
        QObject::connect(&group, &IPCamera::camerasListChanged, [this] { events << QStringLiteral("list"); });
        QObject::connect(&group, &IPCamera::cameraAdded, [this](QString const& n) { events << "added:" + n; });
        QObject::connect(&group, &IPCamera::cameraRemoved, [this](QString const& n) { events << "removed:" + n; });
        QObject::connect(&group, &IPCamera::cameraChanged,
                         [this](QString const& o, QString const& n) { events << "changed:" + o + ">" + n; });
    }
    // Hands over the events and empties the list, so each check sees only what was emitted since
    // the previous one.
    QStringList take() { return std::exchange(events, QStringList()); }
    QStringList events;
};

// Each test starts without cameras, whatever an earlier test of this process stored.
class IPCameraSettings : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs on cameras
    // left by another.
    void SetUp() override { ASSERT_TRUE(store().setObjectsID(0, kList, {}, true)); }
};

TEST_F(IPCameraSettings, AddRefusesTheSameNameButNotADifferentCase)
{
    IPCamera group;
    Recorder recorder(group);
    ASSERT_TRUE(group.addCamera(cam("Front")));
    // The order counts: the general list signal comes before the one naming the camera.
    EXPECT_EQ(recorder.take(), (QStringList{"list", "added:Front"}));

    EXPECT_FALSE(group.addCamera(cam("Front")));
    EXPECT_TRUE(recorder.take().isEmpty());

    IPCameraDescriptor const lower = cam("front");
    // Equal as descriptors (the address is the same text but for case), yet another camera.
    EXPECT_TRUE(lower == group.camera("Front"));
    ASSERT_TRUE(group.addCamera(lower));
    EXPECT_EQ(recorder.take(), (QStringList{"list", "added:front"}));
    EXPECT_EQ(group.cameraNames(), (QStringList{"Front", "front"}));
    EXPECT_TRUE(group.isCameraExists("front"));
    // Lookup by name is exact, and an unknown name yields a descriptor with id -1 instead of an
    // error.
    EXPECT_FALSE(group.isCameraExists("FRONT"));
    EXPECT_EQ(group.camera("FRONT").id, -1);
    EXPECT_EQ(IPCamera().cameraNames(), (QStringList{"Front", "front"}));
}

// Add and change take only valid descriptors; a refused one changes nothing and signals nothing.
TEST_F(IPCameraSettings, AddAndChangeRefuseInvalidDescriptors)
{
    struct Case
    {
        char const* what;
        // Applied to a valid camera "New". The outcome is then tried twice, as an addition and as
        // a replacement of "Existing".
        std::function<void(IPCameraDescriptor&)> change;
        bool valid;
    } const cases[] = {
        {"authorization with an empty password", [](IPCameraDescriptor& d) { d.password.clear(); }, false},
        {"authorization with an empty login", [](IPCameraDescriptor& d) { d.login.clear(); }, false},
        {"no authorization, empty credentials",
         [](IPCameraDescriptor& d) {
             d.authorization = false;
             d.login.clear();
             d.password.clear();
         },
         true},
        {"no url", [](IPCameraDescriptor& d) { d.url.clear(); }, false},
        {"zero-width crop", [](IPCameraDescriptor& d) { d.croppedRect = QRectF(0, 0, 0, 1); }, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        IPCamera group;
        group.setCameras({cam("Existing", "pw")});
        Recorder recorder(group);
        IPCameraDescriptor d = cam("New", "secret");
        c.change(d);

        EXPECT_EQ(group.addCamera(d), c.valid);
        EXPECT_EQ(group.isCameraExists("New"), c.valid);
        // Two events on success, the list signal and the one naming the camera; none on refusal.
        EXPECT_EQ(recorder.take().size(), c.valid ? 2 : 0);

        // An accepted addition has left "New" in the list, so the starting state is restored; the
        // take() below discards the signal this causes.
        group.setCameras({cam("Existing", "pw")});
        recorder.take();
        EXPECT_EQ(group.changeCameraDescriptor("Existing", d), c.valid);
        EXPECT_EQ(group.cameraNames(), c.valid ? QStringList{"New"} : QStringList{"Existing"});
        EXPECT_EQ(group.camera(c.valid ? "New" : "Existing").password, c.valid ? d.password : QString("pw"));
        EXPECT_EQ(recorder.take().size(), c.valid ? 2 : 0);
    }
}

TEST_F(IPCameraSettings, CameraObjectHoldsItsValuesAndReadsBackEqual)
{
    IPCameraDescriptor buffered = cam("Buffered", "Sesame", 2500);
    buffered.streamUsingTCP = true;
    buffered.croppedRect = QRectF(0.1, 0.2, 0.3, 0.4);
    {
        // The group is gone before the values are examined, so what follows rests on the store
        // alone.
        IPCamera group;
        ASSERT_TRUE(group.addCamera(cam("Plain")));
        ASSERT_TRUE(group.addCamera(buffered));
    }
    QVector<int> const ids = linkedIds();
    ASSERT_EQ(ids.size(), 2);
    auto const plain = store().getValues(ids[0]);
    EXPECT_EQ(plain.count("time_buffer_ms"), 0u) << "the default buffering is not written";
    // Only the buffering is left out at its default. The other keys are written even then, as with
    // the empty password and full-frame crop of "Plain".
    for (char const* key : {"url", "name", "login", "password", "authorization", "streamUsingTCP", "croppedRect"})
        EXPECT_EQ(plain.count(key), 1u) << key;
    auto const values = store().getValues(ids[1]);
    EXPECT_EQ(values.at("time_buffer_ms"), QVariant(2500));

    // The password at rest: protected, neither in clear nor in the old hexadecimal form.
    QByteArray const password = values.at("password").toByteArray();
    EXPECT_TRUE(core::settings::isProtectedSecret(password));
    EXPECT_FALSE(password.contains("Sesame"));
    EXPECT_FALSE(password.contains(QByteArray("Sesame").toHex()));

    IPCamera reloaded;
    ASSERT_EQ(reloaded.cameras().size(), 2);
    IPCameraDescriptor const p = reloaded.camera("Plain");
    // The missing key has to be read as 1000, the value for which it was left out.
    EXPECT_EQ(p.timeBufferMs, 1000);
    EXPECT_TRUE(p.password.isEmpty());
    IPCameraDescriptor const b = reloaded.camera("Buffered");
    EXPECT_EQ(b.id, ids[1]);
    EXPECT_EQ(b.url, buffered.url);
    EXPECT_EQ(b.login, QStringLiteral("admin"));
    EXPECT_EQ(b.password, QStringLiteral("Sesame"));
    EXPECT_TRUE(b.authorization);
    EXPECT_TRUE(b.streamUsingTCP);
    EXPECT_EQ(b.timeBufferMs, 2500);
    EXPECT_EQ(b.croppedRect, QRectF(0.1, 0.2, 0.3, 0.4));
}

// Passwords of earlier stores: hexadecimal UTF-8 text, read up to the first zero byte; a damaged protected value
// gives an empty password rather than garbage.
TEST_F(IPCameraSettings, ReadsPasswordsInEveryStoredForm)
{
    struct Case
    {
        char const* what;
        // An empty optional means that the key is not written at all, which differs from storing
        // an empty value. The row with the zero byte passes the length 9 (4 + 1 + 4) because the
        // constructor would otherwise stop at the zero itself; the reader is then expected to
        // return just "kept".
        std::function<std::optional<QVariant>()> stored;
        QString expected;
    } const cases[] = {
        {"hexadecimal", [] { return QVariant(QByteArray("Sesame").toHex()); }, QStringLiteral("Sesame")},
        {"hexadecimal UTF-8", [] { return QVariant(QStringLiteral("Grüße").toUtf8().toHex()); },
         QStringLiteral("Grüße")},
        {"hexadecimal with a zero byte", [] { return QVariant(QByteArray("kept\0junk", 9).toHex()); },
         QStringLiteral("kept")},
        {"hexadecimal as text", [] { return QVariant(QString::fromLatin1(QByteArray("abc").toHex())); },
         QStringLiteral("abc")},
        {"protected", [] { return QVariant(core::settings::protectSecret(QStringLiteral("Nëw"))); },
         QStringLiteral("Nëw")},
        {"damaged protected", [] { return QVariant(QByteArray("vzsecret1:AAAA")); }, QString()},
        {"absent", [] { return std::optional<QVariant>(); }, QString()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp() runs once per test, not once per row, so each row clears the list again.
        ASSERT_TRUE(store().setObjectsID(0, kList, {}, true));
        // The object is built by hand because a group would write the password in its protected
        // form. With just a name, a url and perhaps a password, it also shows that a camera loads
        // when its other keys are missing.
        int const id = store().createObject();
        ASSERT_GT(id, 0);
        ASSERT_TRUE(store().setValue(id, "name", QStringLiteral("Old")));
        ASSERT_TRUE(store().setValue(id, "url", QStringLiteral("rtsp://127.0.0.1/old")));
        if (auto const value = c.stored()) {
            ASSERT_TRUE(store().setValue(id, "password", *value));
        }
        // A created object belongs to no list; the group finds it only once it is linked here.
        ASSERT_TRUE(store().setObjectsID(0, kList, {id}, false));

        IPCamera group;
        ASSERT_EQ(group.cameraNames(), QStringList{"Old"});
        EXPECT_EQ(group.camera("Old").password, c.expected);
        EXPECT_EQ(group.camera("Old").id, id);
    }
}

TEST_F(IPCameraSettings, StoredCropWithoutAreaReadsAsTheFullFrame)
{
    struct Case
    {
        // Zero width, negative height and a value of the wrong type all fall back to the full
        // frame; the last row shows that a crop with an area is left alone.
        QVariant stored;
        QRectF expected;
    } const cases[] = {
        {QRectF(0.2, 0.2, 0, 0.5), QRectF(0, 0, 1, 1)},
        {QRectF(0.2, 0.2, 0.5, -1), QRectF(0, 0, 1, 1)},
        {QStringLiteral("not a rectangle"), QRectF(0, 0, 1, 1)},
        {QRectF(0.2, 0.2, 0.5, 0.5), QRectF(0.2, 0.2, 0.5, 0.5)},
    };
    for (auto const& c : cases) {
        {
            IPCamera group;
            group.setCameras({cam("Cam")});
        }
        // Overwrites one value directly in the store, after the group that made the camera is
        // gone. The next group must therefore meet it while loading.
        ASSERT_TRUE(store().setValue(linkedIds().value(0), "croppedRect", c.stored));
        IPCamera group;
        EXPECT_EQ(group.croppedRectForCamera("Cam"), c.expected) << c.stored.toString().toStdString();
    }
}

// Every change rewrites the list: all cameras get new objects, the previous ones are deleted, and no other
// unlinked object of the store goes with them.
TEST_F(IPCameraSettings, EveryChangeReplacesTheCameraObjectsAndNothingElse)
{
    struct Case
    {
        char const* what;
        // The last two rows change nothing in the list, yet they too must replace the objects.
        // From two cameras the rows lead to 3, 2, 1, 2 and 2.
        std::function<void(IPCamera&)> change;
    } const cases[] = {
        {"add", [](IPCamera& g) { EXPECT_TRUE(g.addCamera(cam("C"))); }},
        {"change", [](IPCamera& g) { EXPECT_TRUE(g.changeCameraDescriptor("A", cam("A2", "pw"))); }},
        {"remove", [](IPCamera& g) { g.removeCamera("B"); }},
        {"remove of an unknown name", [](IPCamera& g) { g.removeCamera("nobody"); }},
        {"set the same list", [](IPCamera& g) { g.setCameras(g.cameras()); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        IPCamera group;
        group.setCameras({cam("A", "pw"), cam("B")});
        QVector<int> const before = linkedIds();
        ASSERT_EQ(before.size(), 2);

        // Made but not linked yet, and one detached from a list of its own to be linked elsewhere later.
        int const loose = store().createObject();
        ASSERT_TRUE(store().setValue(loose, "kept", 1));
        int const holder = store().createAndAppendObject(0, QStringLiteral("other_things"));
        int const moving = store().createAndAppendObject(holder, QStringLiteral("items"));
        // Unlinks the object without deleting it. It then looks like a camera object that has just
        // dropped out of its list, and a clean-up that swept away all unlinked objects would
        // destroy it.
        ASSERT_TRUE(store().setObjectsID(holder, QStringLiteral("items"), {}, false));

        c.change(group);

        QVector<int> const after = linkedIds();
        ASSERT_EQ(after.size(), group.cameras().size());
        std::set<int> const old(before.begin(), before.end());
        for (int i = 0; i < after.size(); ++i) {
            EXPECT_EQ(old.count(after[i]), 0u) << "camera " << i << " kept its object";
            // The ids in memory must follow the new objects position by position, since a later
            // crop is written to the object of that id.
            EXPECT_EQ(group.cameras()[i].id, after[i]);
        }
        for (int const id : before)
            EXPECT_FALSE(objectExists(id)) << id;
        EXPECT_TRUE(objectExists(loose));
        EXPECT_TRUE(objectExists(moving));
        EXPECT_TRUE(objectExists(holder));
        // None of these is in the camera list, so the fixture would not clear them away.
        EXPECT_TRUE(store().deleteObjects({loose, holder, moving}));
    }
}

TEST_F(IPCameraSettings, RemoveTakesEveryCameraOfTheNameAndKeepsTheOrder)
{
    IPCamera group;
    // addCamera() refuses a second "X", but setCameras() takes duplicates, which is how a list
    // with repeated names can arise.
    group.setCameras({cam("A"), cam("X"), cam("B"), cam("X"), cam("C")});
    Recorder recorder(group);
    group.removeCamera("X");
    EXPECT_EQ(group.cameraNames(), (QStringList{"A", "B", "C"}));
    // Two cameras went, but the removal is announced once, by name.
    EXPECT_EQ(recorder.take(), (QStringList{"list", "removed:X"}));
    group.removeCamera("x");
    EXPECT_EQ(group.cameraNames(), (QStringList{"A", "B", "C"}));
    // Lower-case "x" matches nothing, and still both signals are sent: removal does not report
    // whether it found a camera.
    EXPECT_EQ(recorder.take(), (QStringList{"list", "removed:x"}));
    EXPECT_EQ(IPCamera().cameraNames(), (QStringList{"A", "B", "C"}));
}

TEST_F(IPCameraSettings, ChangeOverwritesTheFirstCameraOfTheOldName)
{
    IPCamera group;
    group.setCameras({cam("A"), cam("B")});
    Recorder recorder(group);

    // The old name is matched with its case, so "a" does not find "A" and nothing is signalled.
    EXPECT_FALSE(group.changeCameraDescriptor("a", cam("Z")));
    EXPECT_TRUE(recorder.take().isEmpty());

    IPCameraDescriptor renamed = cam("B", "pw", 3000);
    // An id supplied by the caller must not survive: the save assigns the id of the newly made
    // object.
    renamed.id = 12345;
    // The new name may repeat another camera's.
    ASSERT_TRUE(group.changeCameraDescriptor("A", renamed));
    EXPECT_EQ(recorder.take(), (QStringList{"list", "changed:A>B"}));
    EXPECT_EQ(group.cameraNames(), (QStringList{"B", "B"}));
    EXPECT_EQ(group.cameras()[0].timeBufferMs, 3000);
    EXPECT_EQ(group.cameras()[0].id, linkedIds().value(0)) << "the save gives the camera its new object";
    // With two cameras called "B", lookup returns the first. That is the changed one, as the
    // second has an empty password.
    EXPECT_EQ(group.camera("B").password, QStringLiteral("pw"));
}

TEST_F(IPCameraSettings, SetCamerasTakesAnyListAndAlwaysSignals)
{
    IPCamera group;
    Recorder recorder(group);
    // Has a name but no url, so addCamera() would refuse it; setCameras() checks neither validity
    // nor repeated names.
    IPCameraDescriptor invalid;
    invalid.name = QStringLiteral("No address");
    group.setCameras({cam("A"), invalid, cam("A")});
    EXPECT_EQ(recorder.take(), QStringList{"list"});
    group.setCameras(group.cameras());
    // Setting the list it already has is signalled as well; there is no comparison with the
    // previous content.
    EXPECT_EQ(recorder.take(), QStringList{"list"});
    EXPECT_EQ(IPCamera().cameraNames(), (QStringList{"A", "No address", "A"}));
    group.setCameras({});
    EXPECT_EQ(recorder.take(), QStringList{"list"});
    EXPECT_TRUE(linkedIds().isEmpty());
    EXPECT_TRUE(IPCamera().cameras().isEmpty());
}

TEST_F(IPCameraSettings, CropIsWrittenAloneWithoutSignal)
{
    IPCamera group;
    group.setCameras({cam("A"), cam("B", "pw")});
    QVector<int> const ids = linkedIds();
    Recorder recorder(group);

    // An unknown name reads as the full frame, whereas writing a crop for it returns false.
    EXPECT_EQ(group.croppedRectForCamera("nobody"), QRectF(0, 0, 1, 1));
    EXPECT_FALSE(group.setCroppedRectForCamera("nobody", QRectF(0, 0, 0.5, 0.5)));

    // Goes straight to the stored object of "B" as a single value, so the ids stay the same,
    // unlike with every other change of the list.
    ASSERT_TRUE(group.setCroppedRectForCamera("B", QRectF(0.5, 0, 0.5, 1)));
    EXPECT_EQ(group.croppedRectForCamera("B"), QRectF(0.5, 0, 0.5, 1));
    EXPECT_TRUE(recorder.take().isEmpty());
    EXPECT_EQ(linkedIds(), ids) << "the list is not saved for a crop";
    EXPECT_EQ(store().getValues(ids[1]).at("croppedRect"), QVariant(QRectF(0.5, 0, 0.5, 1)));

    IPCamera reloaded;
    EXPECT_EQ(reloaded.croppedRectForCamera("B"), QRectF(0.5, 0, 0.5, 1));
    EXPECT_EQ(reloaded.croppedRectForCamera("A"), QRectF(0, 0, 1, 1));
    // The rest of the object, the protected password included, is untouched by the crop.
    EXPECT_EQ(reloaded.camera("B").password, QStringLiteral("pw"));
}

// A change the store refuses (here: another thread holds a transaction open, so the list's own does not open)
// is undone in memory and signals nothing.
TEST_F(IPCameraSettings, ChangeTheStoreRefusesIsUndone)
{
    IPCamera group;
    group.setCameras({cam("A"), cam("B")});
    QList<IPCameraDescriptor> const before = group.cameras();
    Recorder recorder(group);
    {
        // Holds its transaction until the end of this block, so all four changes meet a store that
        // refuses them, and the checks below run after it is released.
        test_support::TransactionElsewhere elsewhere;
        ASSERT_TRUE(elsewhere.isOpen());
        EXPECT_FALSE(group.addCamera(cam("C")));
        // Removing and setting give no result to test here, so their refusal shows only in the
        // unchanged names and the missing signals.
        group.removeCamera("A");
        EXPECT_FALSE(group.changeCameraDescriptor("B", cam("B2")));
        group.setCameras({});
    }
    EXPECT_TRUE(recorder.take().isEmpty());
    ASSERT_EQ(group.cameraNames(), (QStringList{"A", "B"}));
    // Equal names would not be enough: a failed save might have left the ids of objects that were
    // never kept.
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(group.cameras()[i].id, before[i].id);
    // The ids still name the stored objects, so a crop still lands.
    EXPECT_TRUE(group.setCroppedRectForCamera("A", QRectF(0, 0, 0.5, 0.5)));
    EXPECT_EQ(IPCamera().croppedRectForCamera("A"), QRectF(0, 0, 0.5, 0.5));
}

// Inside a transaction of its own thread (an import adding the cameras of its scenes) the list's transaction is a
// level in it: the change is made, and the outer transaction decides whether the store keeps it.
TEST_F(IPCameraSettings, AChangeInsideAnOuterTransactionIsKeptOrUndoneWithIt)
{
    IPCamera{}.setCameras({cam("A")});
    // The rollback has to come first. It leaves only "A", so the second round can add "B" again;
    // after a commit "B" would be stored and the next addCamera() would refuse the name.
    for (bool const commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        // Built anew in each round, so it starts from what the store holds and not from the memory
        // of a group whose addition was rolled back.
        IPCamera group;
        {
            // Leaving the block without commit() undoes everything done within it, including the
            // list's own transaction that had already succeeded.
            core::AppSettingsObject::TransactionGuard outer;
            ASSERT_TRUE(outer.isOpen());
            EXPECT_TRUE(group.addCamera(cam("B", "pw")));
            EXPECT_EQ(IPCamera().cameraNames(), (QStringList{"A", "B"})) << "visible inside the transaction";
            if (commit)
                EXPECT_TRUE(outer.commit());
        }
        EXPECT_EQ(IPCamera().cameraNames(), commit ? (QStringList{"A", "B"}) : QStringList{"A"});
    }
    // Reads what the committed second round left behind.
    EXPECT_EQ(IPCamera().camera("B").password, QStringLiteral("pw"));
}

TEST_F(IPCameraSettings, GroupRegistersTheDescriptorForVariants)
{
    IPCamera group;
    int const type = QMetaType::type("core::settings::IPCameraDescriptor");
    ASSERT_NE(type, QMetaType::UnknownType);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(cam("V", "pw"));
    }
    QDataStream in(bytes);
    QVariant read;
    in >> read;
    ASSERT_EQ(read.userType(), type);
    EXPECT_TRUE(read.value<IPCameraDescriptor>() == cam("V", "pw"));
}

// ---- Other starts of the program, each a process of its own on a data folder of its own -----------------------

TEST(IPCameraStarts, FirstStartHasNoCamerasAndWritesNothing)
{
    test_support::TempFolder home;
    // GoogleTest passes over tests with the DISABLED_ prefix in an ordinary run, so these bodies
    // run only when asked for, here by full name in a child with this data folder.
    runChild("IPCameraChild.DISABLED_FirstStart", QString::fromStdString(home.str()));
}

TEST(IPCameraStarts, CamerasSurviveARestart)
{
    test_support::TempFolder home;
    runChild("IPCameraChild.DISABLED_WriteCameras", QString::fromStdString(home.str()));
    // The second child shares nothing with the first but the folder, so the cameras it finds must
    // have come from disk.
    runChild("IPCameraChild.DISABLED_ReadCameras", QString::fromStdString(home.str()));
}

TEST(IPCameraStarts, StoreThatCannotOpenTakesNoCamera)
{
    test_support::TempFolder home;
    // A plain file stands where the data folder should be, so nothing can be created beneath it.
    // The temporary stream closes at the end of the statement, before the child starts.
    std::ofstream(home.path() / "data") << "x";
    runChild("IPCameraChild.DISABLED_BrokenStore", QString::fromStdString((home.path() / "data").string()));
}

// Counts the rows of both tables from outside the store's own interface. The text is only compared
// with an earlier result, so any object or value added in between shows up.
QString tableCounts()
{
    return test_support::sqliteQuery(
        core::misc::settingsPath(),
        QStringLiteral("SELECT (SELECT count(*) FROM object), (SELECT count(*) FROM value);"));
}

TEST(IPCameraChild, DISABLED_FirstStart)
{
    // Called for its effect: the store is in use before the first count, so rows written while
    // opening it are not blamed on the group.
    store();
    QString const before = tableCounts();
    IPCamera group;
    EXPECT_TRUE(group.cameras().isEmpty());
    EXPECT_TRUE(group.cameraNames().isEmpty());
    EXPECT_EQ(group.camera("any").id, -1);
    EXPECT_EQ(tableCounts(), before);
}

TEST(IPCameraChild, DISABLED_WriteCameras)
{
    IPCamera group;
    // The non-ASCII password checks that text encoding and protection both survive the restart.
    IPCameraDescriptor second = cam("Yard", "Pässwörd", 500);
    second.croppedRect = QRectF(0, 0, 0.5, 0.5);
    ASSERT_TRUE(group.addCamera(cam("Door")));
    ASSERT_TRUE(group.addCamera(second));
    // Comes after both additions, so the next process depends on a single-value write as well as
    // on the saved list.
    ASSERT_TRUE(group.setCroppedRectForCamera("Door", QRectF(0.25, 0, 0.75, 1)));
}

TEST(IPCameraChild, DISABLED_ReadCameras)
{
    IPCamera group;
    ASSERT_EQ(group.cameraNames(), (QStringList{"Door", "Yard"}));
    // This crop was never part of a list save; it got to disk through setCroppedRectForCamera()
    // alone.
    EXPECT_EQ(group.croppedRectForCamera("Door"), QRectF(0.25, 0, 0.75, 1));
    IPCameraDescriptor const yard = group.camera("Yard");
    EXPECT_EQ(yard.password, QStringLiteral("Pässwörd"));
    EXPECT_TRUE(yard.authorization);
    EXPECT_EQ(yard.timeBufferMs, 500);
    EXPECT_EQ(yard.croppedRect, QRectF(0, 0, 0.5, 0.5));
}

TEST(IPCameraChild, DISABLED_BrokenStore)
{
    IPCamera group;
    Recorder recorder(group);
    // Without a working store, a change must not live on in memory either, or the user would see a
    // camera that is gone at the next start.
    EXPECT_FALSE(group.addCamera(cam("Door")));
    group.setCameras({cam("Yard")});
    group.removeCamera("Yard");
    EXPECT_TRUE(group.cameras().isEmpty());
    // setCameras() and removeCamera() signal even when nothing changes, but not when the save
    // fails.
    EXPECT_TRUE(recorder.take().isEmpty());
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
