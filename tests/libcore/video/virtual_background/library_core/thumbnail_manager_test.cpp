// The background thumbnails on the test's data home: pictures, clips made by ffmpeg and thumbnails served by a
// Python server on 127.0.0.1; what lands in the two cache folders is read back with find and ImageMagick.

#include "libcore/video/virtual_background/thumbnail_manager.h"

#include "libcore/video/virtual_background/background_explorer.h"
#include "libcore/video/virtual_background/downloadable_backgrounds_explorer.h"
#include "tests/libcore/video/virtual_background/library_core/library_core_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QResource>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace vb = core::video::virtual_background;

namespace thumbnail_manager_test {

using namespace library_core_fixture;

// Waits for the thumbnail to be filled and gives its picture as an image; `emitted` gets how many signals it sent
// (a job that ended before the spy was connected counts as one, having reported isLoaded()).
QImage waitForPicture(std::shared_ptr<vb::IThumbnail> const& thumbnail, int* emitted = nullptr)
{
    QSignalSpy spy(thumbnail.get(), &vb::IThumbnail::pixmapChanged);
    bool const early = thumbnail->isLoaded();
    bool const came = early || spy.count() > 0 || spy.wait(15000);
    EXPECT_TRUE(came);
    EXPECT_TRUE(thumbnail->isLoaded());
    // A second signal would come right after the first.
    QTest::qWait(30);
    if (emitted)
        *emitted = spy.count() + (early ? 1 : 0);
    return thumbnail->pixmap().toImage();
}

bool isBlue(QColor const& c)
{
    return c.blue() > 200 && c.red() < 40 && c.green() < 40;
}

// A background manager over a catalogue of what the folders hold now and an empty downloadable list.
struct LocalLibrary
{
    LocalLibrary() : manager(&catalogue, &list) {}
    vb::BackgroundExplorer catalogue{vb::collectBackgroundInfos()};
    vb::DownloadableBackgroundsExplorer list{nullptr};
    vb::ThumbnailManager manager;
};

TEST(ThumbnailFitting, CoversTheSizeAndCutsTheCentre)
{
    QImage const bands = threeBands();
    struct Case
    {
        QSize size;
        QSize expected;
    };
    for (Case const& c :
         {Case{QSize(), QSize(400, 200)}, Case{QSize(-1, -1), QSize(400, 200)}, Case{QSize(400, 200), QSize(400, 200)},
          Case{QSize(100, 100), QSize(100, 100)}, Case{QSize(50, 200), QSize(50, 200)}, Case{QSize(0, 100), QSize()},
          Case{QSize(100, 0), QSize()}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        QImage const fitted = vb::fitImageToSize(bands, c.size);
        EXPECT_EQ(fitted.isNull(), c.expected.isEmpty());
        if (!c.expected.isEmpty())
            EXPECT_EQ(fitted.size(), c.expected);
    }
    // 400 x 200 scaled to 200 x 100 and cut at x = 50: only the blue middle is left, from edge to edge.
    QImage const square = vb::fitImageToSize(bands, QSize(100, 100));
    for (QPoint const p : {QPoint(1, 1), QPoint(1, 98), QPoint(50, 50), QPoint(98, 1), QPoint(98, 98)})
        EXPECT_TRUE(isBlue(square.pixelColor(p))) << p.x() << "," << p.y();
    // A tall cut keeps the centre column band: 50 x 200 of the unscaled picture starts at x = 175.
    QImage const tall = vb::fitImageToSize(bands, QSize(50, 200));
    EXPECT_TRUE(isBlue(tall.pixelColor(0, 100)) && isBlue(tall.pixelColor(49, 100)));
}

class Thumbnails : public LibraryCoreTest
{
};

// The first request takes a frame of the clip and writes it as JPEG into the local cache; the next one, in this
// run or the next, reads that file even when the clip can no longer be read.
TEST_F(Thumbnails, AVideoFrameIsCachedAsJpegAndReused)
{
    QString const clip = userFolder() + "/Clip__c1.mp4";
    ASSERT_NO_FATAL_FAILURE(writeClip(clip));
    {
        LocalLibrary library;
        int emitted = 0;
        QImage const first = waitForPicture(library.manager.loadAsync("c1", QSize(160, 90)), &emitted);
        EXPECT_EQ(emitted, 1);
        EXPECT_EQ(first.size(), QSize(160, 90));
        ASSERT_EQ(localCacheFiles(), QStringList{"Clip_thumbnail__c1.jpg"});
        QString const cached = localCacheFolder() + "/Clip_thumbnail__c1.jpg";
        EXPECT_EQ(formatOf(cached), "JPEG");
        // Cached at the clip's full size; only the answer is fitted.
        EXPECT_EQ(QImage(cached).size(), QSize(320, 180));

        // The clip is now unreadable: the same manager answers from the cache.
        ASSERT_TRUE(test_support::writeFile(clip, QByteArray(4096, 'x')));
        EXPECT_EQ(library.manager.load("c1", QSize(-1, -1)).size(), QSize(320, 180));
    }
    LocalLibrary restarted;
    EXPECT_EQ(waitForPicture(restarted.manager.loadAsync("c1", QSize(32, 32))).size(), QSize(32, 32));
    EXPECT_EQ(localCacheFiles(), QStringList{"Clip_thumbnail__c1.jpg"});
}

// Picture files are read from the background itself, never copied; one that cannot be decoded is not read again
// during the run, but is after a restart.
TEST_F(Thumbnails, APictureIsReadFromItsFileAndAnUndecodableOneOnlyOncePerRun)
{
    ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), userFolder() + "/Bands__p1.png"));
    QString const bad = userFolder() + "/Bad__b1.png";
    ASSERT_TRUE(test_support::writeFile(bad, QByteArray("not a picture")));
    {
        LocalLibrary library;
        QImage const bands = waitForPicture(library.manager.loadAsync("p1", QSize(100, 100)));
        ASSERT_EQ(bands.size(), QSize(100, 100));
        EXPECT_TRUE(isBlue(bands.pixelColor(1, 50)));
        EXPECT_TRUE(waitForPicture(library.manager.loadAsync("b1", QSize(10, 10))).isNull());
        // Mended on disk, it stays failed for this run.
        ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), bad));
        EXPECT_TRUE(library.manager.load("b1", QSize()).isNull());
        EXPECT_TRUE(localCacheFiles().isEmpty());
    }
    LocalLibrary restarted;
    EXPECT_EQ(restarted.manager.load("b1", QSize()).size(), QSize(400, 200));
}

// What cannot be made still fills the thumbnail, with a null picture and one signal.
TEST_F(Thumbnails, NothingToShowGivesANullPictureAndOneSignal)
{
    ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), userFolder() + "/Gone__g1.png"));
    ASSERT_NO_FATAL_FAILURE(writeClip(userFolder() + "/Broken__v1.mp4"));
    LocalLibrary library;
    ASSERT_TRUE(QFile::remove(userFolder() + "/Gone__g1.png"));
    ASSERT_TRUE(test_support::writeFile(userFolder() + "/Broken__v1.mp4", QByteArray(1000, 'z')));
    struct Case
    {
        char const* what;
        std::shared_ptr<vb::IThumbnail> thumbnail;
    };
    for (Case const& c : {Case{"unknown id", library.manager.loadAsync("nobody", QSize(10, 10))},
                          Case{"file gone", library.manager.loadAsync("g1", QSize(10, 10))},
                          Case{"clip unreadable (the job catches the reader's exception)",
                               library.manager.loadAsync("v1", QSize(10, 10))},
                          Case{"missing path", library.manager.loadAsyncFromPath("/nowhere/x.png", QSize())},
                          Case{"missing resource", library.manager.loadAsyncFromPath(":/nowhere/x.mp4", QSize())}}) {
        SCOPED_TRACE(c.what);
        int emitted = 0;
        EXPECT_TRUE(waitForPicture(c.thumbnail, &emitted).isNull());
        EXPECT_EQ(emitted, 1);
    }
    EXPECT_TRUE(localCacheFiles().isEmpty());
}

// A clip compiled in as a resource is copied out to a temporary file for its frame, and the copy goes again; a
// clip whose reader throws is logged once with the reader's text.
TEST_F(Thumbnails, AResourceClipIsCopiedOutForItsFrameAndAReaderFailureIsLogged)
{
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    ASSERT_NO_FATAL_FAILURE(writeClip(base + "/clip.mp4"));
    ASSERT_TRUE(test_support::writeFile(
        base + "/clips.qrc",
        "<RCC><qresource prefix=\"/\"><file alias=\"clips/clip.mp4\">clip.mp4</file></qresource></RCC>"));
    test_support::runProgram("rcc", {"-binary", "clips.qrc", "-o", "clips.rcc"}, base);
    ASSERT_TRUE(QResource::registerResource(base + "/clips.rcc", "/vztest"));
    QString const resource = ":/vztest/clips/clip.mp4";
    ASSERT_TRUE(QFileInfo::exists(resource));
    QStringList const copies{"*.clip.mp4"};
    QStringList const before = QDir(core::misc::tempLocation()).entryList(copies, QDir::Files);

    ASSERT_NO_FATAL_FAILURE(writeClip(userFolder() + "/Broken__v1.mp4"));
    LocalLibrary library;
    EXPECT_EQ(waitForPicture(library.manager.loadAsyncFromPath(resource, QSize(80, 45))).size(), QSize(80, 45));
    EXPECT_EQ(QDir(core::misc::tempLocation()).entryList(copies, QDir::Files), before);
    EXPECT_TRUE(localCacheFiles().isEmpty());
    EXPECT_TRUE(QResource::unregisterResource(base + "/clips.rcc", "/vztest"));

    ASSERT_TRUE(test_support::writeFile(userFolder() + "/Broken__v1.mp4", QByteArray(1000, 'z')));
    auto const records = test_support::recordsLoggedBy(
        [&] { EXPECT_TRUE(waitForPicture(library.manager.loadAsync("v1", QSize(10, 10))).isNull()); });
    int found = 0;
    for (auto const& record : records) {
        if (record.function != "logLoadingException")
            continue;
        ++found;
        EXPECT_EQ(record.module, "effects");
        EXPECT_EQ(record.text.rfind("Exception during thumbnail loading: ", 0), 0u) << record.text;
        EXPECT_GT(record.text.size(), std::string("Exception during thumbnail loading: ").size());
    }
    EXPECT_EQ(found, 1);
}

// A path of a catalogue entry, whatever its case, is served as the entry (cached); any other path is read as it is
// and nothing is cached.
TEST_F(Thumbnails, APathIsServedAsItsCatalogueEntryOrUncached)
{
    QString const clip = userFolder() + "/Clip__c2.mp4";
    ASSERT_NO_FATAL_FAILURE(writeClip(clip));
    QString const outside = core::misc::dataLocation() + "/elsewhere/free.mp4";
    ASSERT_NO_FATAL_FAILURE(writeClip(outside));
    QString const picture = core::misc::dataLocation() + "/elsewhere/free.png";
    ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), picture));
    LocalLibrary library;

    EXPECT_EQ(waitForPicture(library.manager.loadAsyncFromPath(outside, QSize(64, 64))).size(), QSize(64, 64));
    EXPECT_EQ(waitForPicture(library.manager.loadAsyncFromPath(picture, QSize())).size(), QSize(400, 200));
    EXPECT_TRUE(localCacheFiles().isEmpty());

    EXPECT_EQ(waitForPicture(library.manager.loadAsyncFromPath(clip.toUpper(), QSize())).size(), QSize(320, 180));
    EXPECT_EQ(localCacheFiles(), QStringList{"Clip_thumbnail__c2.jpg"});
}

// The cache files of a background go with it: its video frame, and its downloaded thumbnail unless the service
// still offers it; a new list drops the downloaded thumbnails that neither the list nor the catalogue holds.
TEST_F(Thumbnails, CachedFilesGoWhenTheCatalogueOrTheListDropsTheirBackground)
{
    ServedList served;
    for (char const* id : {"u1", "o1"})
        ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), userFolder() + QString("/B__%1.png").arg(id)));
    ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), localCacheFolder() + "/B_thumbnail__u1.jpg"));
    for (char const* id : {"u1", "o1", "kept", "gone", "old"})
        ASSERT_NO_FATAL_FAILURE(
            writePng(threeBands(), downloadedCacheFolder() + QString("/D_thumbnail__%1.png").arg(id)));

    vb::BackgroundExplorer catalogue(vb::collectBackgroundInfos());
    vb::ThumbnailManager manager(&catalogue, &served.list());
    ASSERT_TRUE(served.offer({ServedList::entry("o1", "O", served.fileUrl("o.png")),
                              ServedList::entry("kept", "K", served.fileUrl("k.png"))}));
    // The list's signal reaches the manager queued.
    // The list's signal reaches the manager queued; "gone" and "old" are in neither.
    ASSERT_TRUE(network_test::spinUntil([&] { return downloadedCacheFiles().size() == 3; }));
    EXPECT_EQ(downloadedCacheFiles(),
              (QStringList{"D_thumbnail__kept.png", "D_thumbnail__o1.png", "D_thumbnail__u1.png"}));
    EXPECT_EQ(localCacheFiles(), QStringList{"B_thumbnail__u1.jpg"});

    ASSERT_TRUE(vb::removeBackgroundAsUser("u1", catalogue));
    ASSERT_TRUE(vb::removeBackgroundAsUser("o1", catalogue));
    EXPECT_TRUE(localCacheFiles().isEmpty());
    // o1 is still offered: its downloadable thumbnail stays.
    EXPECT_EQ(downloadedCacheFiles(), (QStringList{"D_thumbnail__kept.png", "D_thumbnail__o1.png"}));
}

// A thumbnail address is fetched once: the bytes are stored unchanged with the address's suffix and answered from
// the cache afterwards, also when the server is gone.
TEST_F(Thumbnails, ADownloadedThumbnailIsStoredWithItsSuffixAndReused)
{
    auto served = std::make_unique<ServedList>();
    QString const source = served->filesFolder() + "/t.png";
    ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), source));
    vb::BackgroundExplorer catalogue(std::list<vb::BackgroundInfo>{});
    vb::ThumbnailManager manager(&catalogue, &served->list());
    ASSERT_TRUE(served->offer({ServedList::entry("h1", "Sea", served->fileUrl("t.png") + "?size=big")}));

    QImage const image = waitForPicture(manager.loadAsync("h1", QSize(100, 100)));
    EXPECT_EQ(image.size(), QSize(100, 100));
    ASSERT_EQ(downloadedCacheFiles(), QStringList{"Sea_thumbnail__h1.png"});
    QString const stored = downloadedCacheFolder() + "/Sea_thumbnail__h1.png";
    EXPECT_EQ(md5OfFile(stored), md5OfFile(source));
    EXPECT_EQ(formatOf(stored), "PNG");
    EXPECT_TRUE(localCacheFiles().isEmpty());

    EXPECT_EQ(manager.tryDownload("h1").size(), QSize(400, 200));
    QFile::remove(source);
    EXPECT_EQ(manager.load("h1", QSize()).size(), QSize(400, 200));
}

// A server that never sends the body, one that sends more than a thumbnail may be, and one that sends no
// picture: nothing is written, the job ends with a null picture (after the stall limit at most) and a later
// request tries again.
TEST_F(Thumbnails, AFailedThumbnailDownloadWritesNothingAndEnds)
{
    ServedList served;
    vb::BackgroundExplorer catalogue(std::list<vb::BackgroundInfo>{});
    vb::ThumbnailManager manager(&catalogue, &served.list());
    ASSERT_TRUE(test_support::writeFile(served.filesFolder() + "/text.png", QByteArray("no picture")));
    std::string const over = "/sized/" + std::to_string(vb::ThumbnailManager::kMaxThumbnailBytes + 1);
    ASSERT_TRUE(served.offer({ServedList::entry("never", "N", served.url("/stall/0")),
                              ServedList::entry("huge", "H", served.url(over)),
                              ServedList::entry("text", "T", served.fileUrl("text.png")),
                              ServedList::entry("closed", "C", "http://127.0.0.1:9/c.png")}));
    for (char const* id : {"never", "huge", "text", "closed"}) {
        SCOPED_TRACE(id);
        QElapsedTimer timer;
        timer.start();
        int emitted = 0;
        EXPECT_TRUE(waitForPicture(manager.loadAsync(id, QSize(10, 10)), &emitted).isNull());
        EXPECT_EQ(emitted, 1);
        EXPECT_LT(timer.elapsed(), 12000);
    }
    EXPECT_TRUE(filesUnder(localCacheFolder()).isEmpty());
    // The text answer is no longer text: the next request fetches again and stores it.
    ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), served.filesFolder() + "/text.png"));
    EXPECT_FALSE(manager.load("text", QSize()).isNull());
    EXPECT_EQ(downloadedCacheFiles(), QStringList{"T_thumbnail__text.png"});
}

// Names and hashes the service sends become one plain file name directly inside the cache, found again by the
// same hash; nothing is written anywhere else.
TEST_F(Thumbnails, HostileNamesAndHashesGiveOneSafeFileInsideTheCache)
{
    ServedList served;
    ASSERT_NO_FATAL_FAILURE(writePng(threeBands(), served.filesFolder() + "/t.png"));
    QString const longText(300, QChar('n'));
    QJsonArray entries;
    QStringList hashes{"../../x", "a/b", "..", ".h", longText, "c__d", "e\\f", "g\nh", "i.j.png"};
    QStringList names{"../../x", "a/b", "..", ".h", longText, "__", "/", ".", "..\\.."};
    for (int i = 0; i < hashes.size(); ++i)
        entries.append(ServedList::entry(hashes[i], names[i], served.fileUrl("t.png")));
    vb::BackgroundExplorer catalogue(std::list<vb::BackgroundInfo>{});
    vb::ThumbnailManager manager(&catalogue, &served.list());
    ASSERT_TRUE(served.offer(entries));

    QStringList const before = filesUnderDataHome();
    for (QString const& hash : hashes) {
        SCOPED_TRACE(hash.toStdString());
        EXPECT_EQ(waitForPicture(manager.loadAsync(hash, QSize(20, 20))).size(), QSize(20, 20));
    }
    QStringList const files = filesUnder(downloadedCacheFolder());
    EXPECT_EQ(files.size(), hashes.size()) << files.join("\n").toStdString();
    for (QString const& file : files) {
        QFileInfo const info(file);
        EXPECT_EQ(info.absolutePath(), downloadedCacheFolder()) << file.toStdString();
        EXPECT_FALSE(info.fileName().startsWith('.')) << file.toStdString();
        EXPECT_LE(info.fileName().toUtf8().size(), 255);
        EXPECT_FALSE(vb::parseFilePath(file).id.isEmpty()) << file.toStdString();
    }
    QStringList after = filesUnderDataHome();
    for (QString const& file : files)
        after.removeAll(file);
    EXPECT_EQ(after, before);
    // Found again by the hash, without the server.
    for (QString const& hash : hashes)
        EXPECT_FALSE(manager.downloadedCache().load(hash).isNull()) << hash.toStdString();
}

// The cache itself, given hostile ids, names and suffixes: each save writes one file directly in its folder,
// and the id finds it.
TEST_F(Thumbnails, TheCacheKeepsEveryFileDirectlyInItsFolder)
{
    QString const folder = core::misc::dataLocation() + "/cache/hostile";
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(threeBands().save(&buffer, "PNG"));
    }
    struct Case
    {
        QString id, name, suffix;
    };
    std::vector<Case> const cases{{"../../x", "../../x", "png"},
                                  {"a/b", "a/b", "../png"},
                                  {"..", "..", ".."},
                                  {".h", ".h", "%2F..%2Fpng"},
                                  {QString(300, 'i'), QString(300, 'n'), QString(300, 's')},
                                  {"p1", "Plain", "tar.png"},
                                  {"s1", "x", "png/../../../y"},
                                  {"q1", "x", ""}};
    {
        vb::ThumbnailCache cache(folder);
        EXPECT_FALSE(cache.save(QByteArray(), "e", "x", "png"));
        EXPECT_FALSE(cache.save(png, QString(), "x", "png"));
        for (Case const& c : cases)
            EXPECT_TRUE(cache.save(png, c.id, c.name, c.suffix)) << c.id.toStdString();
    }
    QStringList const files = filesUnder(folder);
    EXPECT_EQ(files.size(), int(cases.size())) << files.join("\n").toStdString();
    for (QString const& file : files)
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir::cleanPath(folder)) << file.toStdString();
    EXPECT_TRUE(files.contains(QDir::cleanPath(folder) + "/Plain__p1.tar.png"));
    EXPECT_TRUE(files.contains(QDir::cleanPath(folder) + "/x__q1"));
    // Indexed again from the folder, as at the next start.
    vb::ThumbnailCache reopened(folder);
    EXPECT_EQ(reopened.idSet().size(), int(cases.size()));
    for (Case const& c : cases)
        EXPECT_EQ(reopened.load(c.id).size(), QSize(400, 200)) << c.id.toStdString();
    EXPECT_TRUE(reopened.remove("a/b"));
    EXPECT_FALSE(reopened.remove("a/b"));
    EXPECT_EQ(filesUnder(folder).size(), int(cases.size()) - 1);
    core::misc::removeFileOrDirectory(folder);
}

} // namespace thumbnail_manager_test
