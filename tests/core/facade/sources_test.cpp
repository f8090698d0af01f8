// The sources' facade and the Layers facade's placing of sources, over a real engine root: the IP cameras and the
// pointer capture of the settings reach its lists and signals, a choice on offer becomes the layer's playlist and
// plays, files are taken by their kind, and a gone layer or a choice of nothing on offer leaves the playlist alone.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/sources.h"
#include "libcore/media/ndi/find/explorer.h"
#include "libcore/settings/desktop.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/ip_camera_descriptor.h"
#include "libcore/settings/settings.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Drives the facades as the interface would and reads the effect back, partly through them and
// partly from the engine beneath: the settings, the layer's player and the NDI explorer. The
// fixture builds an engine root, the facades on it and one layer playing red, so that a test
// starts from a playlist of one known item. A refused command has to show twice, as a false result
// and as a playlist equal to the one read before it. The NDI tests look at no playlist: they
// connect and drop receivers of a facade signal and wait, with events running, for the explorer's
// search to start and stop.
VZ_USE_TEST_MAIN(gui_application);

namespace sources_facade_test {

using core::facade::SourceChoice;
using Kind = core::video::source::info::Type;

// Fills the kind and the ID only. Number and colour keep the defaults of SourceChoice, so a test
// that needs them sets them on the returned copy.
SourceChoice choiceOf(Kind kind, QString const& id = QString())
{
    SourceChoice choice;
    choice.kind = kind;
    choice.id = id;
    return choice;
}

// The live scene's first layer, playing one colour so that a refused command shows as that colour still there.
class SourcesFacade : public ::testing::Test
{
protected:
    // A failed ASSERT leaves SetUp early and gtest then skips the test body, so the tests may use
    // scene and layerId without checking them again.
    void SetUp() override
    {
        auto* const collection = root.video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        scene = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(scene, nullptr);
        scene->setPipMode(core::video::pip::FreePip);
        // first() below needs a layer to be there, and a live scene may come without one.
        if (scene->layerCount() == 0)
            scene->createLayer();
        auto* const player = scene->layers().first()->player();
        // Cleared before the push so that the playlist holds exactly one item whatever the layer
        // came with; the presentation test counts on it, with 1 red item and 2 added making 3.
        player->playlist()->clear();
        player->playlist()->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::red));
        // The facade takes layers by ID while the tests also reach the player through
        // scene->layers().first(); both have to mean the same layer.
        layerId = facades.layers().order(scene->id()).first();
        ASSERT_TRUE(folder.isValid());
    }

    // The kinds and names of the layer's playlist, in order.
    QStringList playlist() const
    {
        // Each entry is the kind's number, a space and the name. The space matters to the
        // startsWith checks below: a search for "1 " does not match an entry that begins with "12
        // ". The name is filled in last, so a percent sign in it is not taken for a placeholder.
        QStringList items;
        for (auto const& item : facades.layers().playlist(layerId))
            items << QStringLiteral("%1 %2").arg(int(item.kind)).arg(item.name);
        return items;
    }

    // Makes a real file in the temporary folder, with one byte in it unless told otherwise. A
    // ".png" or ".mp4" made here therefore holds no picture or movie, and the tests expect it to
    // be taken all the same. The file is closed when the function returns, before a facade sees
    // the path.
    QString file(QString const& name, QByteArray const& bytes = "x") const
    {
        QString const path = folder.filePath(name);
        QFile out(path);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the
        // path is returned even if the open failed.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    core::settings::IPCamera* ipCameras() const { return root.root->settings()->ipcamera(); }

    // Declaration order is needed here: facades is built on root, and sources is a reference into
    // facades. Destruction runs the other way, so the facades go before the engine they use.
    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::facade::Sources& sources = facades.sources();
    core::video::box::IBox* scene = nullptr;
    int layerId = 0;
    QTemporaryDir folder;
};

TEST_F(SourcesFacade, ListsTheConfiguredIpCamerasAndTellsOfAChange)
{
    // Emptied before the spy exists, so that a signal from the emptying is not counted and the
    // list below holds only the camera added here.
    ipCameras()->setCameras({});
    QSignalSpy changed(&sources, &core::facade::Sources::ipCamerasChanged);
    ASSERT_TRUE(ipCameras()->addCamera(core::settings::IPCameraDescriptor(QStringLiteral("Door"),
                                                                          QStringLiteral("rtsp://127.0.0.1:1/door"), 0,
                                                                          {}, {}, false, QRectF(0, 0, 1, 1), false)));
    // At least one: the test does not fix how many signals a single change gives.
    EXPECT_GE(changed.count(), 1);
    ASSERT_EQ(sources.ipCameras().size(), 1);
    // The camera's name in the settings serves as the choice's ID, and isOnOffer below finds it by
    // the same text.
    EXPECT_EQ(sources.ipCameras().first().id, QStringLiteral("Door"));

    EXPECT_TRUE(sources.isOnOffer(choiceOf(Kind::IpCamera, QStringLiteral("Door"))));
    EXPECT_FALSE(sources.isOnOffer(choiceOf(Kind::IpCamera, QStringLiteral("Gate"))));
    ipCameras()->setCameras({});
}

TEST_F(SourcesFacade, PointerCaptureIsTheDesktopSettingsAndTellsItsValue)
{
    core::settings::Desktop* const desktop = root.root->settings()->desktop();
    // Switched on before the spy is made, so that switching off is a real change and the single
    // signal counted below belongs to it.
    desktop->enableCursorCapture(true);
    QSignalSpy changed(&sources, &core::facade::Sources::cursorCaptureChanged);
    sources.setCursorCapture(false);
    EXPECT_FALSE(desktop->isCursorCaptureEnabled());
    EXPECT_FALSE(sources.cursorCapture());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.first().first().toBool());
    sources.setCursorCapture(true);
    EXPECT_TRUE(desktop->isCursorCaptureEnabled());
}

TEST_F(SourcesFacade, PlacedChoicesBecomeThePlaylistInOrderAndPlay)
{
    SourceChoice colour = choiceOf(Kind::Blank);
    colour.color = Qt::blue;
    // A window number expected to match no open window, placed among good choices to show that it
    // is left out and the rest still go through.
    SourceChoice const closedWindow = [] {
        SourceChoice window = choiceOf(Kind::Application);
        window.number = 0xfffffff0u;
        return window;
    }();
    ASSERT_TRUE(facades.layers().placeSources(
        layerId, {choiceOf(Kind::Camera, QStringLiteral("cam0")), closedWindow, colour, choiceOf(Kind::FullScreen)}));
    QStringList const items = playlist();
    // Four choices give three items, in the order asked for and without the window. The red item
    // is gone too, so placing replaces the playlist where adding to it would have given 4.
    ASSERT_EQ(items.size(), 3) << items.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(items[0].startsWith(QString::number(int(Kind::Camera)) + QLatin1Char(' ')));
    EXPECT_TRUE(items[1].startsWith(QString::number(int(Kind::Blank)) + QLatin1Char(' ')));
    EXPECT_TRUE(items[2].startsWith(QString::number(int(Kind::FullScreen)) + QLatin1Char(' ')));
    EXPECT_FALSE(scene->layers().first()->player()->isPaused());
}

// Each row: a choice naming nothing on offer now, which must leave the red colour the layer plays.
TEST_F(SourcesFacade, AChoiceOfNothingOnOfferIsRefusedWithoutEffect)
{
    struct Case
    {
        char const* name;
        SourceChoice choice;
    };
    // The choices that need more than a kind and an ID are built ahead of the table: a display
    // number far above any expected here, the closed window again, and an area with no rectangle
    // set.
    SourceChoice screen = choiceOf(Kind::Screen);
    screen.number = 1000;
    SourceChoice window = choiceOf(Kind::Application);
    window.number = 0xfffffff0u;
    SourceChoice area = choiceOf(Kind::CustomArea);
    Case const cases[] = {
        {"unknown IP camera", choiceOf(Kind::IpCamera, QStringLiteral("Nowhere"))},
        {"NDI sender not found", choiceOf(Kind::NDI, QStringLiteral("HOST (Gone)"))},
        {"display not there", screen},
        {"window closed", window},
        {"empty area", area},
        {"missing file", choiceOf(Kind::Image, folder.filePath(QStringLiteral("gone.png")))},
        {"movie that is a folder", choiceOf(Kind::Movie, folder.path() + QStringLiteral("/"))},
        {"camera without ID", choiceOf(Kind::Camera)},
        {"no kind", choiceOf(Kind::None, QStringLiteral("x"))},
    };
    QStringList const before = playlist();
    for (Case const& c : cases) {
        // isOnOffer and placeSources have to agree on every row. The playlist is compared inside
        // the loop so that a failure names the row that changed it.
        EXPECT_FALSE(sources.isOnOffer(c.choice)) << c.name;
        EXPECT_FALSE(facades.layers().placeSources(layerId, {c.choice})) << c.name;
        EXPECT_EQ(playlist(), before) << c.name;
    }
    // An empty list is refused as well; it is not a way to clear the playlist.
    EXPECT_FALSE(facades.layers().placeSources(layerId, {}));
    EXPECT_EQ(playlist(), before);
}

TEST_F(SourcesFacade, AGoneOrUnknownLayerIsRefused)
{
    // Both files exist, so a refusal below can be owed only to the layer's ID.
    QString const image = file(QStringLiteral("a.png"));
    QString const slides = file(QStringLiteral("s.pptx"));
    for (int const id : {0, -1, 999999}) {
        EXPECT_FALSE(facades.layers().placeSources(id, {choiceOf(Kind::FullScreen)})) << id;
        EXPECT_FALSE(facades.layers().placeFiles(id, {image})) << id;
        EXPECT_FALSE(facades.layers().addPresentations(id, {slides})) << id;
        EXPECT_FALSE(facades.layers().previousSlide(id)) << id;
        EXPECT_FALSE(facades.layers().nextSlide(id)) << id;
    }
    // An ID that was valid a moment ago is a different case from the made-up ones above. addLayer
    // answers 0 when it gives no layer.
    int const added = facades.layers().addLayer(scene->id());
    ASSERT_NE(added, 0);
    ASSERT_TRUE(facades.layers().removeLayer(added));
    EXPECT_FALSE(facades.layers().placeFiles(added, {image}));
    EXPECT_FALSE(facades.layers().addPresentations(added, {slides}));
}

TEST_F(SourcesFacade, FilesAreTakenByTheirKindAndOthersPassedOver)
{
    QString const image = file(QStringLiteral("a.png"));
    QString const movie = file(QStringLiteral("b.mp4"));
    QString const text = file(QStringLiteral("c.txt"));
    QString const pdf = file(QStringLiteral("d.pdf"));
    // A folder whose name ends like a picture's: its suffix alone would pass it as an image.
    QDir(folder.path()).mkdir(QStringLiteral("folder.png"));
    QString const folderLikeImage = folder.filePath(QStringLiteral("folder.png"));
    QString const missing = folder.filePath(QStringLiteral("missing.mov"));

    EXPECT_EQ(sources.fileChoice(image).kind, Kind::Image);
    EXPECT_EQ(sources.fileChoice(movie).kind, Kind::Movie);
    EXPECT_EQ(sources.fileChoice(text).kind, Kind::None);
    EXPECT_EQ(sources.fileChoice(pdf).kind, Kind::Pdf);
    EXPECT_EQ(sources.fileChoice(file(QStringLiteral("e.pptx"))).kind, Kind::Presentation);

    // Six paths give three items. The text, the folder and the missing movie drop out, and the
    // movie, the image and the PDF keep the order they were given in.
    ASSERT_TRUE(facades.layers().placeFiles(layerId, {text, movie, folderLikeImage, missing, image, pdf}));
    QStringList const items = playlist();
    ASSERT_EQ(items.size(), 3) << items.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(items[0].startsWith(QString::number(int(Kind::Movie)) + QLatin1Char(' ')));
    EXPECT_TRUE(items[1].startsWith(QString::number(int(Kind::Image)) + QLatin1Char(' ')));
    EXPECT_TRUE(items[2].startsWith(QString::number(int(Kind::Pdf)) + QLatin1Char(' ')));

    QStringList const before = playlist();
    // With no usable path left the call fails and must not empty the playlist on the way.
    EXPECT_FALSE(facades.layers().placeFiles(layerId, {text, missing, folderLikeImage}));
    EXPECT_EQ(playlist(), before);
}

TEST_F(SourcesFacade, PresentationsAreAppendedWithoutBeingActivated)
{
    auto* const player = scene->layers().first()->player();
    int const active = player->activatedItem();
    QString const first = file(QStringLiteral("one.pptx"));
    QString const second = file(QStringLiteral("two.ppt"));
    // The picture between the two presentations is passed over, so the result is the red item at 0
    // and the presentations at 1 and 2. Unlike placeFiles, this call keeps what was there.
    ASSERT_TRUE(facades.layers().addPresentations(layerId, {first, file(QStringLiteral("x.png")), second}));
    QStringList const items = playlist();
    ASSERT_EQ(items.size(), 3) << items.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(items[1].startsWith(QString::number(int(Kind::Presentation)) + QLatin1Char(' ')));
    EXPECT_TRUE(items[2].startsWith(QString::number(int(Kind::Presentation)) + QLatin1Char(' ')));
    // The index was read before the call, so this shows that the layer still plays the item it
    // played.
    EXPECT_EQ(player->activatedItem(), active);

    EXPECT_FALSE(facades.layers().addPresentations(layerId, {file(QStringLiteral("y.png"))}));
    EXPECT_EQ(playlist().size(), 3);
    // The layer plays a colour: no slide to move.
    EXPECT_FALSE(facades.layers().nextSlide(layerId));
    EXPECT_FALSE(facades.layers().previousSlide(layerId));
}

TEST_F(SourcesFacade, AWebVideoThatCannotBeResolvedGivesTheAddressOnly)
{
    // The flag is set before the call, and the address is a local one expected not to answer. The
    // details must still carry the address, yet not count as valid on its strength alone.
    std::atomic<bool> const cancelled{true};
    auto const details =
        core::facade::Sources::lookUpWebVideo(QStringLiteral("http://127.0.0.1:1/watch?v=none"), &cancelled);
    EXPECT_EQ(details.url, QStringLiteral("http://127.0.0.1:1/watch?v=none"));
    EXPECT_TRUE(details.title.isEmpty());
    EXPECT_FALSE(details.isValid());
}

// A missing explorer reads as "not searching", which would let the waits for a stop pass for
// nothing; the first test below therefore asserts that the instance is there.
bool ndiSearching()
{
    auto* const explorer = core::media::ndi::Explorer::instance();
    return explorer && explorer->isSearching();
}

// Ends the program when the steps it guards have not finished in time: a deadlock of the test's own thread could
// not be reported any other way.
class HangGuard
{
public:
    // With a predicate, wait_for returns the predicate's value, so it is false only if finished is
    // still unset after 20 seconds; a stray wake-up does not end the wait. The text is kept as a
    // pointer and has to outlive the guard.
    explicit HangGuard(char const* what)
        : watcher([this, what] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!done.wait_for(lock, std::chrono::seconds(20), [this] { return finished; })) {
                  std::fprintf(stderr, "hung: %s\n", what);
                  // Ends at once without running destructors or exit handlers, which could wait
                  // for the very thread that hangs.
                  std::_Exit(3);
              }
          })
    {}
    // The flag is set under the mutex so that the watcher cannot miss it between its check and its
    // sleep. The lock is released before join, because the watcher needs it to wake up.
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_all();
        watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Declared last: the thread starts in the constructor and uses the three members above, which
    // must exist by then.
    std::thread watcher;
};

// Qt guards the connections of a sender and of a receiver with mutexes from one pool of 131, chosen by the
// object's address; this receiver shares the sender's, so anything that takes the sender's mutex while Qt holds
// the receiver's (as it does while the receiver goes) waits for itself.
std::unique_ptr<QObject> receiverSharingTheMutexOf(QObject const* sender)
{
    // Rejected objects are kept alive until the function returns. If they were freed, the
    // allocator could hand out the same address again and the loop might never end.
    std::vector<std::unique_ptr<QObject>> others;
    while (true) {
        auto candidate = std::make_unique<QObject>();
        // With a sender at 1000 the remainder is 83, and a candidate at 3096 gives 83 as well. As
        // 131 is prime, aligned addresses still reach every remainder.
        if (quintptr(candidate.get()) % 131 == quintptr(sender) % 131)
            return candidate;
        others.push_back(std::move(candidate));
    }
}

// Each row: how a receiver of the NDI list comes and how it goes. The search must run once it is there and stop
// once it has gone, on the facade's thread; a receiver that goes must never hold the interface thread up.
TEST_F(SourcesFacade, TheNdiSearchRunsWhileTheListHasAReceiverAndStopsWhenTheLastGoes)
{
    using Receiver = std::unique_ptr<QObject>;
    // The receiver is the connection's context object, so the connection ends when the receiver is
    // destroyed.
    auto listen = [this](QObject* receiver) {
        return QObject::connect(&sources, &core::facade::Sources::ndiSourcesChanged, receiver, [](QStringList) {});
    };
    struct Case
    {
        char const* name;
        std::function<Receiver()> come;
        std::function<void(Receiver&)> go;
    };
    // Shared by the two steps of one row: come stores the connection here and go drops it. It is
    // captured by reference, so it must outlive the table.
    QMetaObject::Connection connection;
    Case const cases[] = {
        {"destroyed",
         [&] {
             auto receiver = std::make_unique<QObject>();
             listen(receiver.get());
             return receiver;
         },
         [](Receiver& receiver) { receiver.reset(); }},
        {"disconnected by its connection",
         [&] {
             auto receiver = std::make_unique<QObject>();
             connection = listen(receiver.get());
             return receiver;
         },
         [&](Receiver&) { QObject::disconnect(connection); }},
        {"disconnected from everything",
         [&] {
             auto receiver = std::make_unique<QObject>();
             listen(receiver.get());
             return receiver;
         },
         [&](Receiver& receiver) { QObject::disconnect(&sources, nullptr, receiver.get(), nullptr); }},
        {"connected on another thread",
         [&] {
             auto receiver = std::make_unique<QObject>();
             // Only the connect call runs on the other thread; the receiver is made on the test's
             // own thread and stays there. The join means the connection is complete when come
             // returns.
             std::thread([&] { listen(receiver.get()); }).join();
             return receiver;
         },
         [](Receiver& receiver) { receiver.reset(); }},
        {"guarded by the facade's own mutex",
         [&] {
             Receiver receiver = receiverSharingTheMutexOf(&sources);
             listen(receiver.get());
             return receiver;
         },
         [](Receiver& receiver) { receiver.reset(); }},
    };
    ASSERT_NE(core::media::ndi::Explorer::instance(), nullptr);
    ASSERT_FALSE(ndiSearching());
    for (Case const& c : cases) {
        Receiver receiver = c.come();
        // Events must run during the wait, because the search has to start on the facade's thread,
        // which is this one.
        EXPECT_TRUE(test_support::eventuallyRunningEvents(ndiSearching, 3000)) << c.name;
        {
            // Only the going is guarded. The waits around it have limits of their own and fail as
            // ordinary expectations.
            HangGuard const guard(c.name);
            c.go(receiver);
        }
        // In the rows that only disconnect, the receiver is still alive here, so the stop must
        // follow from the lost connection and not from a destroyed object.
        EXPECT_TRUE(test_support::eventuallyRunningEvents([] { return !ndiSearching(); }, 3000)) << c.name;
        // Cleans up after the rows that only disconnect and lets the search settle, so that the
        // next row sees a fresh start and not a search left running. The result is ignored because
        // the stop was already checked.
        receiver.reset();
        test_support::eventuallyRunningEvents([] { return !ndiSearching(); }, 3000);
    }
}

// Two receivers: the search keeps running for the one that stays.
TEST_F(SourcesFacade, TheNdiSearchGoesOnForTheReceiverThatStays)
{
    auto first = std::make_unique<QObject>();
    QObject second;
    QObject::connect(&sources, &core::facade::Sources::ndiSourcesChanged, first.get(), [](QStringList) {});
    QObject::connect(&sources, &core::facade::Sources::ndiSourcesChanged, &second, [](QStringList) {});
    ASSERT_TRUE(test_support::eventuallyRunningEvents(ndiSearching, 3000));
    first.reset();
    // A stop could be queued by the receiver's going, and a check straight after reset() would
    // pass before it ran. Two turns of the event loop give it the chance to show.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ndiSearching());
    QObject::disconnect(&sources, nullptr, &second, nullptr);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([] { return !ndiSearching(); }, 3000));
}

} // namespace sources_facade_test
