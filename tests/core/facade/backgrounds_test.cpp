// The background library's facade on a real engine root over real folders of the test's data home: local
// backgrounds of the three types, removals that delete the user's and downloaded files but never built-in ones,
// downloads from a file server on loopback that end in the "Downloaded" folder or leave nothing behind, the offered
// list from the web API stand-in, favourites kept in the settings store, thumbnails delivered on the interface
// thread; every report comes queued.

#include "core/facade/backgrounds.h"

#include "tests/core/facade/backgrounds_fixture.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace backgrounds_facade_test {

using namespace backgrounds_fixture;
using core::facade::DownloadableListStatus;
using core::facade::DownloadableMediaType;
using core::facade::LocalBackground;
using core::facade::LocalBackgroundType;

class BackgroundsFacade : public BackgroundLibraryTest
{
protected:
    // One background of each type, laid out before the root starts.
    void layOutOneOfEach()
    {
        writePicture(builtInFolder() + "/Sea__b1.png");
        writePicture(userFolder() + "/Mine__u1.jpg");
        writePicture(downloadedFolder() + "/Hills__d1.png");
    }
};

TEST_F(BackgroundsFacade, LocalBackgroundsComeWithTheirTypeNameAndFile)
{
    layOutOneOfEach();
    start();
    QList<LocalBackground> const list = backgrounds().localBackgrounds();
    ASSERT_EQ(list.size(), 3);
    struct Row
    {
        char const* id;
        LocalBackgroundType type;
        char const* name;
        QString path;
        bool removable;
    };
    Row const rows[] = {
        {"b1", LocalBackgroundType::BuiltIn, "Sea", builtInFolder() + "/Sea__b1.png", false},
        {"d1", LocalBackgroundType::Downloaded, "Hills", downloadedFolder() + "/Hills__d1.png", true},
        {"u1", LocalBackgroundType::UserData, "Mine", userFolder() + "/Mine__u1.jpg", true},
    };
    int index = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.id);
        LocalBackground const& listed = list.at(index++);
        EXPECT_EQ(listed.id, row.id) << "in id order";
        EXPECT_EQ(listed.type, row.type);
        EXPECT_EQ(listed.name, row.name);
        EXPECT_EQ(listed.filePath, row.path);
        EXPECT_EQ(core::facade::Backgrounds::isRemovableType(row.type), row.removable);
        EXPECT_EQ(backgrounds().localBackground(row.id).filePath, row.path);
        EXPECT_EQ(backgrounds().findIdByPath(row.path), row.id);
    }
    EXPECT_FALSE(backgrounds().localBackground("absent").isValid());
    EXPECT_FALSE(backgrounds().localBackground(QString()).isValid());
}

// The user's and the downloaded files are deleted with their entry, and the removal is reported after the call has
// returned; a built-in background, an unknown or empty id change nothing.
TEST_F(BackgroundsFacade, RemovalDeletesTheUsersAndDownloadedFilesButNeverBuiltInOnes)
{
    layOutOneOfEach();
    start();
    struct Row
    {
        char const* id;
        bool removed;
    };
    Row const rows[] = {{"b1", false}, {"u1", true}, {"d1", true}, {"absent", false}, {"", false}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.id);
        QString const path = backgrounds().localBackground(row.id).filePath;
        QSignalSpy removed(&backgrounds(), &core::facade::Backgrounds::localBackgroundRemoved);
        EXPECT_EQ(backgrounds().removeBackgroundAsUser(row.id), row.removed);
        EXPECT_EQ(removed.count(), 0) << "reported queued";
        if (row.removed) {
            ASSERT_TRUE(removed.wait(5000));
            EXPECT_EQ(removed.at(0).at(0).toString(), row.id);
            EXPECT_FALSE(filesUnder(builtInFolder()).contains(path));
            EXPECT_FALSE(backgrounds().localBackground(row.id).isValid());
        }
    }
    EXPECT_EQ(filesUnder(builtInFolder()), QStringList{builtInFolder() + "/Sea__b1.png"});
}

// A record handed to the library that points outside the type's folder loses its entry, not the file it names.
TEST_F(BackgroundsFacade, RemovingAnEntryThatPointsElsewhereKeepsThatFile)
{
    start();
    QString const elsewhere = core::misc::dataLocation() + "/elsewhere/keep.png";
    writePicture(elsewhere);
    ASSERT_TRUE(backgrounds().addLocalBackground({LocalBackgroundType::UserData, "x1", "Keep", elsewhere}));
    EXPECT_TRUE(backgrounds().removeBackgroundAsUser("x1"));
    EXPECT_TRUE(QFileInfo(elsewhere).isFile());
    core::misc::removeFileOrDirectory(core::misc::dataLocation() + "/elsewhere");
}

// The user's own file: its content's MD5 (as md5sum sees it), the copy named by it in the user's folder, and the
// library's entry once it is added.
TEST_F(BackgroundsFacade, AUsersFileIsCopiedUnderItsDigestAndAdded)
{
    start();
    QString const source = core::misc::dataLocation() + "/outside/My Beach.png";
    writePicture(source);
    QString const id = core::facade::Backgrounds::calculateCustomBackgroundID(source);
    QString const md5sum = QString::fromLatin1(test_support::runProgram(QStringLiteral("md5sum"), {source}).left(32));
    EXPECT_EQ(id, md5sum);
    EXPECT_TRUE(core::facade::Backgrounds::calculateCustomBackgroundID(source + ".missing").isEmpty());

    LocalBackground const copy = core::facade::Backgrounds::copyFileToCustomBackgrounds(source, id);
    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(copy.type, LocalBackgroundType::UserData);
    EXPECT_EQ(copy.id, id);
    EXPECT_EQ(filesUnder(userFolder()), QStringList{userFolder() + "/My Beach__" + id + ".png"});
    EXPECT_EQ(copy.filePath, userFolder() + "/My Beach__" + id + ".png");
    EXPECT_FALSE(core::facade::Backgrounds::copyFileToCustomBackgrounds(source + ".missing", id).isValid());

    QSignalSpy added(&backgrounds(), &core::facade::Backgrounds::localBackgroundAdded);
    EXPECT_TRUE(backgrounds().addLocalBackground(copy));
    EXPECT_FALSE(backgrounds().addLocalBackground(copy)) << "an id held already";
    ASSERT_TRUE(added.wait(5000));
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(backgrounds().localBackground(id).filePath, copy.filePath);
    core::misc::removeFileOrDirectory(core::misc::dataLocation() + "/outside");
}

// The import of the user's files as the selection tab's jobs make it, off the interface thread: the second import of
// the same content finds the first one's entry and makes no second copy.
TEST_F(BackgroundsFacade, ImportsOnAPoolThreadShareOneCopyOfTheSameContent)
{
    start();
    QString const first = core::misc::dataLocation() + "/outside/a.png";
    QString const same = core::misc::dataLocation() + "/outside/b.png";
    writePicture(first);
    ASSERT_TRUE(QFile::copy(first, same));
    QSignalSpy added(&backgrounds(), &core::facade::Backgrounds::localBackgroundAdded);
    core::facade::Backgrounds* const library = &backgrounds();
    QFuture<QList<LocalBackground>> const job = QtConcurrent::run([library, first, same] {
        return QList<LocalBackground>{library->importUserBackground(first), library->importUserBackground(same),
                                      library->importUserBackground(first + ".missing")};
    });
    QList<LocalBackground> const imported = job.result();
    ASSERT_TRUE(imported.at(0).isValid());
    EXPECT_EQ(imported.at(1).id, imported.at(0).id);
    EXPECT_EQ(imported.at(1).filePath, imported.at(0).filePath);
    EXPECT_FALSE(imported.at(2).isValid());
    EXPECT_EQ(filesUnder(userFolder()), QStringList{imported.at(0).filePath});
    ASSERT_TRUE(added.wait(5000));
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(backgrounds().findIdByPath(imported.at(0).filePath), imported.at(0).id);
    core::misc::removeFileOrDirectory(core::misc::dataLocation() + "/outside");
}

TEST_F(BackgroundsFacade, TheOfferedListComesInTheServicesOrder)
{
    start();
    QSignalSpy changed(&backgrounds(), &core::facade::Backgrounds::downloadableListChanged);
    QSignalSpy status(&backgrounds(), &core::facade::Backgrounds::downloadableStatusChanged);
    ASSERT_TRUE(offerAndLoad({ServedBackgrounds::entry("h2", "Zebra", served.fileUrl("z.png")),
                              ServedBackgrounds::entry("h1", "Alps", served.fileUrl("a.mp4"), "video"),
                              ServedBackgrounds::entry("h3", "Odd", served.fileUrl("o.gif"), "gif")}));
    QList<core::facade::DownloadableBackground> const list = backgrounds().downloadableBackgrounds();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).id, "h2");
    EXPECT_EQ(list.at(0).name, "Zebra");
    EXPECT_EQ(list.at(0).fileUrl, served.fileUrl("z.png"));
    EXPECT_EQ(list.at(0).mediaType, DownloadableMediaType::Image);
    EXPECT_EQ(list.at(1).mediaType, DownloadableMediaType::Video);
    EXPECT_EQ(list.at(2).mediaType, DownloadableMediaType::Unknown);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return changed.count() == 1; }));
    EXPECT_EQ(status.last().at(0).value<DownloadableListStatus>(), DownloadableListStatus::Loaded);
}

// Answers the library cannot use leave the list it had; a slow one ends at the time-out the same way.
TEST_F(BackgroundsFacade, ABrokenOrSlowAnswerLeavesTheOfferedList)
{
    start();
    ASSERT_TRUE(offerAndLoad({ServedBackgrounds::entry("h1", "Alps", served.fileUrl("a.png"))}));
    struct Row
    {
        char const* name;
        QJsonObject rule;
    };
    Row const rows[] = {
        {"not JSON", {{"text", "<html>gateway</html>"}}},
        {"a server error", {{"status", 500}, {"json", QJsonObject{{"error", "down"}}}}},
        {"a failure status", {{"result", QJsonObject{{"status", "error"}}}}},
        {"a reset connection", {{"reset", true}}},
        {"an answer slower than the time-out", {{"stall", true}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject rule = row.rule;
        rule.insert("command", "get_vb_backgrounds");
        served.setScript({rule});
        size_t const before = served.api().requests().size();
        QSignalSpy status(&backgrounds(), &core::facade::Backgrounds::downloadableStatusChanged);
        backgrounds().loadDownloadable();
        ASSERT_TRUE(served.api().waitForRequests(before + 1));
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return status.count() >= 2 && backgrounds().downloadableStatus() == DownloadableListStatus::Loaded; },
            10000));
        ASSERT_EQ(backgrounds().downloadableBackgrounds().size(), 1);
        EXPECT_EQ(backgrounds().downloadableBackgrounds().at(0).id, "h1");
    }
}

// A download ends in the "Downloaded" folder under the service's id, and the background is in the library; the
// reports come in the order started, finished, added.
TEST_F(BackgroundsFacade, AFinishedDownloadIsStoredAndListedUnderTheServicesId)
{
    start();
    served.serveFile("beach.png");
    ASSERT_TRUE(offerAndLoad({ServedBackgrounds::entry("h1", "Beach", served.fileUrl("beach.png"))}));
    QSignalSpy started(&backgrounds(), &core::facade::Backgrounds::downloadStarted);
    QSignalSpy finished(&backgrounds(), &core::facade::Backgrounds::downloadFinished);
    QSignalSpy added(&backgrounds(), &core::facade::Backgrounds::localBackgroundAdded);
    ASSERT_TRUE(backgrounds().startDownload("h1"));
    EXPECT_EQ(started.count(), 0) << "reported queued";
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return finished.count() == 1 && added.count() == 1; }, 10000));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), "h1");
    EXPECT_TRUE(finished.at(0).at(1).toBool());
    EXPECT_EQ(added.at(0).at(0).toString(), "h1");
    LocalBackground const stored = backgrounds().localBackground("h1");
    EXPECT_EQ(stored.type, LocalBackgroundType::Downloaded);
    EXPECT_EQ(stored.name, "Beach");
    EXPECT_EQ(filesUnder(builtInFolder()), QStringList{downloadedFolder() + "/Beach__h1.png"});
    EXPECT_EQ(stored.filePath, downloadedFolder() + "/Beach__h1.png");
    EXPECT_FALSE(backgrounds().isDownloading("h1"));
    EXPECT_EQ(backgrounds().downloadProgress("h1"), 0.0);
}

// The name, the id and the address's suffix come from the service: whatever they hold, the file lies directly in
// the "Downloaded" folder and nothing is written anywhere else in the data home.
TEST_F(BackgroundsFacade, HostileNamesFromTheServiceStayInTheDownloadedFolder)
{
    start();
    served.serveFile("evil.png");
    QString const home = core::misc::dataLocation();
    QStringList const before = filesUnder(home);
    ASSERT_TRUE(offerAndLoad({ServedBackgrounds::entry("../../y", "../../x", served.fileUrl("evil.png")),
                              ServedBackgrounds::entry("h2", "/tmp/abs", served.fileUrl("evil.png")),
                              ServedBackgrounds::entry("h3", "a__b.c\\..", served.fileUrl("evil.png"))}));
    QSignalSpy finished(&backgrounds(), &core::facade::Backgrounds::downloadFinished);
    for (char const* id : {"../../y", "h2", "h3"})
        ASSERT_TRUE(backgrounds().startDownload(id)) << id;
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return finished.count() == 3; }, 15000));
    QStringList written;
    for (QString const& file : filesUnder(home))
        if (!before.contains(file))
            written.append(file);
    for (QString const& file : written) {
        SCOPED_TRACE(file.toStdString());
        bool const libraryStore = file.contains("/settings") || file.contains("/log") || file.contains("thumbnail");
        if (libraryStore)
            continue;
        EXPECT_EQ(QFileInfo(file).absolutePath(), downloadedFolder());
    }
    for (QList<QVariant> const& call : finished)
        EXPECT_TRUE(call.at(1).toBool()) << call.at(0).toString().toStdString();
    EXPECT_EQ(filesUnder(downloadedFolder()).size(), 3);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return backgrounds().localBackgrounds().size() == 3; }));
    EXPECT_FALSE(QFileInfo(home + "/x.png").exists());
    EXPECT_FALSE(QFileInfo("/tmp/abs__h2.png").exists());
    for (LocalBackground const& background : backgrounds().localBackgrounds())
        EXPECT_EQ(QFileInfo(background.filePath).absolutePath(), downloadedFolder());
}

// A cancelled download, one the server fails and one of an address that is not http: each ends as failed and
// leaves no file in the background folders (nor their temporary folders).
TEST_F(BackgroundsFacade, AFailedOrCancelledDownloadLeavesNothingBehind)
{
    start();
    QString const secret = core::misc::dataLocation() + "/outside/secret.png";
    writePicture(secret);
    ASSERT_TRUE(offerAndLoad({ServedBackgrounds::entry("stall", "Slow", served.url("/stall/0")),
                              ServedBackgrounds::entry("missing", "Gone", served.fileUrl("missing.png")),
                              ServedBackgrounds::entry("local", "Local", "file://" + secret),
                              ServedBackgrounds::entry("nourl", "Nothing", QString())}));
    EXPECT_FALSE(backgrounds().startDownload("nourl"));
    EXPECT_FALSE(backgrounds().startDownload("absent"));
    EXPECT_FALSE(backgrounds().cancelDownload("absent"));

    QSignalSpy finished(&backgrounds(), &core::facade::Backgrounds::downloadFinished);
    ASSERT_TRUE(backgrounds().startDownload("stall"));
    EXPECT_TRUE(backgrounds().isDownloading("stall"));
    EXPECT_TRUE(backgrounds().cancelDownload("stall"));
    int started = 1;
    if (backgrounds().startDownload("missing"))
        ++started;
    if (backgrounds().startDownload("local"))
        ++started;
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return finished.count() == started; }, 15000));
    for (QList<QVariant> const& call : finished) {
        SCOPED_TRACE(call.at(0).toString().toStdString());
        EXPECT_FALSE(call.at(1).toBool());
    }
    EXPECT_FALSE(backgrounds().isDownloading("stall"));
    EXPECT_EQ(filesUnder(builtInFolder()), QStringList());
    EXPECT_TRUE(backgrounds().localBackgrounds().isEmpty());
    core::misc::removeFileOrDirectory(core::misc::dataLocation() + "/outside");
}

// Favourites are reported queued and kept in the settings store: a second engine root on the same store finds them.
TEST_F(BackgroundsFacade, FavouritesAreReportedQueuedAndKept)
{
    start();
    QSignalSpy added(&backgrounds(), &core::facade::Backgrounds::favouriteAdded);
    QSignalSpy removed(&backgrounds(), &core::facade::Backgrounds::favouriteRemoved);
    backgrounds().addFavourite("a");
    backgrounds().addFavourite("b");
    backgrounds().addFavourite("a");
    backgrounds().addFavourite(QString());
    EXPECT_TRUE(backgrounds().isFavourite("a"));
    EXPECT_EQ(added.count(), 0) << "reported queued";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return added.count() == 2; }));
    backgrounds().removeFavourite("b");
    backgrounds().removeFavourite("never");
    ASSERT_TRUE(removed.wait(5000));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(backgrounds().isFavourite("b"));

    root.reset();
    // The store file holds them, as sqlite3 reads it.
    QString const dump = QString::fromUtf8(
        test_support::runProgram(QStringLiteral("sqlite3"), {core::misc::settingsPath(), QStringLiteral(".dump")}));
    EXPECT_TRUE(dump.contains("background_ids")) << dump.left(2000).toStdString();
    start();
    EXPECT_TRUE(backgrounds().isFavourite("a"));
    EXPECT_FALSE(backgrounds().isFavourite("b"));
    backgrounds().removeFavourite("a");
}

// The thumbnails of a local background, of a file and of an unknown id all arrive on the interface thread, the
// pictures at the size asked for (none for the unknown id).
TEST_F(BackgroundsFacade, ThumbnailsArriveOnTheInterfaceThreadAtTheirSize)
{
    writePicture(builtInFolder() + "/Sea__b1.png");
    start();
    QSize const size(130, 80);
    QString const file = builtInFolder() + "/Sea__b1.png";
    using Request = std::function<std::shared_ptr<core::facade::BackgroundThumbnail>()>;
    struct Row
    {
        char const* name;
        Request request;
        bool picture;
    };
    Row const rows[] = {
        {"local", [&] { return backgrounds().thumbnail("b1", size); }, true},
        {"file", [&] { return backgrounds().thumbnailOfFile(file, size); }, true},
        {"unknown", [&] { return backgrounds().thumbnail("absent", size); }, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::shared_ptr<core::facade::BackgroundThumbnail> const thumbnail = row.request();
        ASSERT_NE(thumbnail, nullptr);
        QThread* deliveredOn = nullptr;
        QObject::connect(thumbnail.get(), &core::facade::BackgroundThumbnail::pixmapChanged,
                         [&] { deliveredOn = QThread::currentThread(); });
        EXPECT_FALSE(thumbnail->isLoaded()) << "delivered later, from the event loop";
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return thumbnail->isLoaded(); }, 10000));
        EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
        EXPECT_EQ(thumbnail->pixmap().isNull(), !row.picture);
        if (row.picture)
            EXPECT_EQ(thumbnail->pixmap().size(), size);
    }
}

// Thumbnails asked for and dropped at once: the worker fills what nobody holds any more, nothing arrives for them,
// and those kept arrive.
TEST_F(BackgroundsFacade, DroppedThumbnailsNeverArrive)
{
    writePicture(builtInFolder() + "/Sea__b1.png");
    start();
    std::atomic<int> arrived{0};
    for (int i = 0; i < 50; ++i) {
        std::shared_ptr<core::facade::BackgroundThumbnail> dropped = backgrounds().thumbnail("b1", QSize(64, 40));
        QObject::connect(dropped.get(), &core::facade::BackgroundThumbnail::pixmapChanged, [&] { ++arrived; });
        dropped.reset();
    }
    std::vector<std::shared_ptr<core::facade::BackgroundThumbnail>> kept;
    for (int i = 0; i < 5; ++i)
        kept.push_back(backgrounds().thumbnail("b1", QSize(64, 40)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            for (auto const& thumbnail : kept)
                if (!thumbnail->isLoaded())
                    return false;
            return true;
        },
        20000));
    EXPECT_EQ(arrived.load(), 0);
    for (auto const& thumbnail : kept)
        EXPECT_FALSE(thumbnail->pixmap().isNull());
}

} // namespace backgrounds_facade_test
