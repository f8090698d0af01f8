/*
 * Exercises Snapshotter from take() to its one closing signal, with real files in a temporary
 * folder and test engines in place of the live output. After the countdown the event loop grabs
 * one frame, which is written as JPEG under a free name in the snapshot folder and, if copies are
 * enabled, in the duplicate folders; the gallery lists the main file alone. onCreated() or
 * onFailed() ends it, and isRunning() is already false by then. Since this happens in the event
 * loop, the tests watch the signals with QSignalSpy and wait. The fixture owns the settings,
 * gallery, engine and snapshotter its helpers share.
 */
#include "libcore/settings/snapshots.h"
#include "libcore/video/gallery/album.h"
#include "libcore/video/gallery/explorer.h"
#include "libcore/video/snapshotter.h"
#include "tests/support/picture_core.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using core::video::Snapshotter;
using core::video::gallery::File;

namespace {

QSize const kFrameSize(1280, 720);

// What ImageMagick makes of the file: format, width, height and JPEG quality.
QString identify(QString const& path)
{
    return QString::fromUtf8(test_support::runProgram(QStringLiteral("identify"),
                                                      {QStringLiteral("-format"), QStringLiteral("%m %w %h %Q"), path}))
        .trimmed();
}

// The answer identify() gives for a JPEG of this size at quality 100: "JPEG 1280 720 100" for the
// usual frame.
QString identified(QSize size)
{
    return QStringLiteral("JPEG %1 %2 100").arg(size.width()).arg(size.height());
}

// Hidden files are listed too, so a dot file left behind by a write would show. Sorting by name
// makes the lists comparable.
QStringList filesIn(QString const& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Puts a plain file where a folder was, so that the folder can be neither used nor made again.
void blockFolder(QString const& folder)
{
    // An ASSERT returns only from this function, so callers that must stop with it wrap the call
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(test_support::writeFile(folder, "not a folder"));
}

// An engine that composes nothing: it keeps the interface's own answer of a null picture.
class BlankCore : public test_support::NeutralCore
{
public:
    core::video::RenderType renderType() const override { return core::video::RenderType::Software; }
    core::video::render::IContext* uiContext() const override { return nullptr; }
    // A valid size, so that only the missing picture can make the snapshot fail.
    QSize frameSize() const override { return kFrameSize; }
};

// Settings point at folders of the test's own temporary folder; no countdown unless a test sets one.
class SnapshotterTest : public ::testing::Test
{
protected:
    // Runs after all members are constructed, so it changes the settings under a snapshotter that
    // already exists; they must be read at take() and not at construction.
    void SetUp() override
    {
        folder = makeFolder(QStringLiteral("shots"));
        settings.setFolder(folder);
        settings.setDuplicateFolders({});
        settings.setDuplicateEnabled(false);
        settings.setFileNamePattern(QStringLiteral("Shot"));
        settings.setDelay(0);
    }

    // mkpath() makes missing parents and also succeeds on a folder that exists, so a name can be
    // asked for again. EXPECT is used since ASSERT cannot leave a function that returns a value.
    QString makeFolder(QString const& name)
    {
        QString const path = QString::fromStdString(temp.str()) + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        return path;
    }

    // One take() through to onCreated(), whose file is kept in `announced`.
    void takeOne(Snapshotter& shooter)
    {
        // The spy has to exist before take(). wait() runs the event loop, without which the
        // snapshot would never get on.
        QSignalSpy created(&shooter, &Snapshotter::onCreated);
        shooter.take();
        ASSERT_TRUE(created.wait(10000)) << "no snapshot was created";
        EXPECT_EQ(created.count(), 1);
        announced = created.first().value(0).toString();
    }

    // One take() to its end when no onCreated() is to come: the one onFailed() it gives instead is kept in
    // `failedFile` and `failedCause`.
    void takeFailing(Snapshotter& shooter)
    {
        QSignalSpy created(&shooter, &Snapshotter::onCreated);
        QSignalSpy failed(&shooter, &Snapshotter::onFailed);
        bool runningAtSignal = true;
        QObject::connect(&shooter, &Snapshotter::onFailed, &shooter, [&] { runningAtSignal = shooter.isRunning(); });
        shooter.take();
        ASSERT_TRUE(shooter.isRunning());
        ASSERT_TRUE(failed.wait(10000)) << "no failure was reported";
        EXPECT_FALSE(shooter.isRunning());
        EXPECT_FALSE(runningAtSignal) << "a new snapshot is accepted once the failure is told";
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(created.count(), 0);
        failedFile = failed.first().value(0).toString();
        failedCause = failed.first().value(1).toString();
    }

    // Files of the snapshots album in album order; the newest comes last.
    QStringList galleryPaths() const
    {
        QStringList paths;
        auto const album = explorer.mySnapshotsAlbum();
        for (int i = 0; i < album->fileCount(); ++i)
            paths.append(album->file(i)->path());
        return paths;
    }

    // Declared first and so destroyed last: the folder outlives everything below that may use it.
    test_support::TempFolder temp;
    core::settings::Snapshots settings;
    // The gallery keeps its albums in the default QSettings: each test starts with an empty one.
    bool const galleryCleared = (QSettings().remove(QStringLiteral("vz/media_explorer")), true);
    // Members are built in the order of declaration, so this must stay below galleryCleared, or it
    // could still load the albums of an earlier test.
    core::video::gallery::Explorer explorer;
    test_support::PictureCore engine{kFrameSize};
    // Gets pointers to the engine, the settings and the gallery, so it has to be declared after
    // them; it is then destroyed before them.
    Snapshotter snapshotter{&engine, &settings, &explorer};
    QString folder;
    QString announced;
    QString failedFile;
    QString failedCause;
};

TEST_F(SnapshotterTest, WritesTheLiveFrameAsFullQualityJpegAtFrameSize)
{
    ASSERT_NO_FATAL_FAILURE(takeOne(snapshotter));
    QString const path = folder + QStringLiteral("/Shot.jpg");
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("Shot.jpg")});
    EXPECT_EQ(identify(path), identified(kFrameSize));
    EXPECT_EQ(engine.grabs(), 1);

    // The picture is the engine's, not just a picture of its size.
    QImage const written(path);
    QVector<QColor> const colors = test_support::PictureCore::barColors();
    for (int i = 0; i < colors.size(); ++i) {
        // JPEG is lossy, so the three channel differences together may reach 12: 4 off in each
        // passes, 5 off in each does not. The centre is read because compression blurs the edges
        // between bars.
        QColor const seen = written.pixelColor(engine.barRect(i).center());
        EXPECT_LE(std::abs(seen.red() - colors[i].red()) + std::abs(seen.green() - colors[i].green()) +
                      std::abs(seen.blue() - colors[i].blue()),
                  12)
            << "bar " << i << " reads " << seen.name().toStdString();
    }

    EXPECT_EQ(galleryPaths(), QStringList{path});
    EXPECT_EQ(explorer.mySnapshotsAlbum()->file(0)->type(), File::Image);
    EXPECT_EQ(explorer.album(1)->fileCount(), 0) << "a snapshot went into the recordings album";
}

TEST_F(SnapshotterTest, FileSizeFollowsTheFrameSize)
{
    // 853 x 481 is odd both ways: the size may not be rounded to an even one.
    for (QSize const size : {QSize(1920, 1080), QSize(640, 360), QSize(853, 481)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        test_support::PictureCore sized(size);
        Snapshotter shooter(&sized, &settings, &explorer);
        ASSERT_NO_FATAL_FAILURE(takeOne(shooter));
        // All three sizes share a folder and a pattern, so the file's name differs each time; the
        // last gallery entry is the new one.
        EXPECT_EQ(identify(galleryPaths().last()), identified(size));
    }
}

TEST_F(SnapshotterTest, TakenNamesGetTheNextFreeNumberInEveryFolder)
{
    // Taken names in the main folder and in the first duplicate folder; a name with another case is no clash.
    QString const first = makeFolder(QStringLiteral("copies one"));
    QString const second = makeFolder(QStringLiteral("copies two"));
    QByteArray const old = "an older picture";
    for (QString const& taken : {folder + QStringLiteral("/Shot.jpg"), folder + QStringLiteral("/Shot_1.jpg"),
                                 first + QStringLiteral("/Shot.jpg"), second + QStringLiteral("/shot.jpg")})
        ASSERT_TRUE(test_support::writeFile(taken, old));
    settings.setDuplicateFolders({first, second});
    settings.setDuplicateEnabled(true);

    ASSERT_NO_FATAL_FAILURE(takeOne(snapshotter));

    struct Expected
    {
        QString folder;
        QStringList files;
        // The one new file; all other names in `files` must still hold the old bytes.
        QString written;
    };
    // Each folder counts for itself: the main one has Shot and Shot_1 taken and gets Shot_2, the
    // first copy folder gets Shot_1, and the second gets plain Shot because shot.jpg differs in
    // case. That last row needs a case-sensitive file system.
    Expected const expected[] = {
        {folder, {"Shot.jpg", "Shot_1.jpg", "Shot_2.jpg"}, "Shot_2.jpg"},
        {first, {"Shot.jpg", "Shot_1.jpg"}, "Shot_1.jpg"},
        {second, {"Shot.jpg", "shot.jpg"}, "Shot.jpg"},
    };
    for (Expected const& e : expected) {
        SCOPED_TRACE(e.folder.toStdString());
        EXPECT_EQ(filesIn(e.folder), e.files);
        for (QString const& name : e.files) {
            QString const path = e.folder + QLatin1Char('/') + name;
            if (name == e.written)
                EXPECT_EQ(identify(path), identified(kFrameSize));
            else
                EXPECT_EQ(test_support::readFile(path), old) << "overwritten: " << name.toStdString();
        }
    }
    EXPECT_EQ(galleryPaths(), QStringList{folder + QStringLiteral("/Shot_2.jpg")});
    EXPECT_EQ(announced, folder + QStringLiteral("/Shot_2.jpg")) << "the file of the snapshot folder, not a copy";
    EXPECT_EQ(engine.grabs(), 1);
}

TEST_F(SnapshotterTest, DuplicateFoldersAreLeftAloneWhileCopiesAreOff)
{
    QString const copies = makeFolder(QStringLiteral("copies"));
    settings.setDuplicateFolders({copies});
    ASSERT_NO_FATAL_FAILURE(takeOne(snapshotter));
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("Shot.jpg")});
    EXPECT_TRUE(filesIn(copies).isEmpty());
}

TEST_F(SnapshotterTest, SecondSnapshotGetsANewNameAndLeavesTheFirstAlone)
{
    ASSERT_NO_FATAL_FAILURE(takeOne(snapshotter));
    QString const firstPath = folder + QStringLiteral("/Shot.jpg");
    QByteArray const firstBytes = test_support::readFile(firstPath);
    ASSERT_FALSE(firstBytes.isEmpty());

    ASSERT_NO_FATAL_FAILURE(takeOne(snapshotter));
    QString const secondPath = folder + QStringLiteral("/Shot_1.jpg");
    EXPECT_EQ(test_support::readFile(firstPath), firstBytes);
    EXPECT_EQ(identify(secondPath), identified(kFrameSize));
    EXPECT_EQ(galleryPaths(), (QStringList{firstPath, secondPath}));
    EXPECT_EQ(engine.grabs(), 2);
}

TEST_F(SnapshotterTest, OneSnapshotAtATimeAndRunningUntilCreated)
{
    QSignalSpy created(&snapshotter, &Snapshotter::onCreated);
    // Starts as true, so the check below also fails if the slot is never run.
    bool runningAtSignal = true;
    QObject::connect(&snapshotter, &Snapshotter::onCreated, [&] { runningAtSignal = snapshotter.isRunning(); });

    snapshotter.take();
    EXPECT_TRUE(snapshotter.isRunning());
    // Even without a countdown the frame is grabbed on the next turn of the event loop, not inside take().
    EXPECT_EQ(engine.grabs(), 0);
    // Refused, since the first is still waiting for the event loop; it adds no onCreated() of its
    // own.
    snapshotter.take();
    ASSERT_TRUE(created.wait(10000));
    EXPECT_FALSE(runningAtSignal);
    EXPECT_FALSE(snapshotter.isRunning());

    // The refused take() left nothing queued behind it.
    QTest::qWait(200);
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(engine.grabs(), 1);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("Shot.jpg")});

    // A take() once the countdown is over and the frame is being grabbed is refused too.
    engine.setOnGrab([&] { snapshotter.take(); });
    // The hook calls take() from inside the grab, when the snapshot is past its countdown but not
    // yet written.
    snapshotter.take();
    ASSERT_TRUE(created.wait(10000));
    QTest::qWait(200);
    EXPECT_EQ(created.count(), 2);
    EXPECT_EQ(engine.grabs(), 2);
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("Shot.jpg"), QStringLiteral("Shot_1.jpg")}));
}

TEST_F(SnapshotterTest, CountdownOfTheSettingsIsWaited)
{
    settings.setDelay(3000);
    QSignalSpy created(&snapshotter, &Snapshotter::onCreated);
    QElapsedTimer clock;
    clock.start();
    snapshotter.take();
    // With a delay of 3000 ms, nothing may come in the first 2000. wait() keeps the event loop
    // running meanwhile, so a countdown that ended early would be seen.
    EXPECT_FALSE(created.wait(2000));
    EXPECT_EQ(engine.grabs(), 0);
    EXPECT_TRUE(snapshotter.isRunning());
    ASSERT_TRUE(created.wait(10000));
    // Ten milliseconds are allowed for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), 2990);
    EXPECT_EQ(engine.grabs(), 1);
}

TEST_F(SnapshotterTest, UnwritableFolderGivesNoSnapshotAndTheNextOneWorks)
{
    QString const copies = makeFolder(QStringLiteral("copies"));
    settings.setDuplicateFolders({copies});
    settings.setDuplicateEnabled(true);
    // Only the main folder is blocked; the copy folder could be written to, so finding it empty
    // shows that copies depend on the main file.
    ASSERT_NO_FATAL_FAILURE(blockFolder(folder));

    ASSERT_NO_FATAL_FAILURE(takeFailing(snapshotter));
    EXPECT_TRUE(galleryPaths().isEmpty());
    EXPECT_TRUE(filesIn(copies).isEmpty()) << "a copy of a snapshot that was never written";

    // With the plain file gone nothing stands at the path, so the folder has to be made again in
    // the course of the snapshot. The name is Shot.jpg again: the failed try used up no number.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_NO_FATAL_FAILURE(takeOne(snapshotter));
    EXPECT_EQ(identify(folder + QStringLiteral("/Shot.jpg")), identified(kFrameSize));
    EXPECT_EQ(identify(copies + QStringLiteral("/Shot.jpg")), identified(kFrameSize));
    EXPECT_EQ(galleryPaths(), QStringList{folder + QStringLiteral("/Shot.jpg")});
}

// Each failure names the file the snapshot was to be and the system's own word for what stopped it.
TEST_F(SnapshotterTest, AFailedSnapshotTellsItsFileAndTheSystemsCause)
{
    struct Case
    {
        char const* name;
        // Functions and not values, because each row works on `folder` when its turn comes:
        // before() sets the obstacle up ahead of take(), file() gives the expected path after it.
        std::function<void()> before;
        std::function<QString()> file;
        char const* cause;
    };
    Case const cases[] = {
        {"a file stands where the folder was", [&] { blockFolder(folder); },
         [&] { return folder + QStringLiteral("/Shot.jpg"); }, "Not a directory"},
        {"a file stands in the folder's path",
         [&] {
             // Only the settings get the deeper folder; `folder` is still `shots`, and blocking it
             // removes deeper/shots with it and leaves a file halfway up the path.
             settings.setFolder(makeFolder(QStringLiteral("shots/deeper/shots")));
             blockFolder(folder);
         },
         [&] { return folder + QStringLiteral("/deeper/shots/Shot.jpg"); }, "Not a directory"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        ASSERT_NO_FATAL_FAILURE(takeFailing(snapshotter));
        EXPECT_EQ(failedFile.toStdString(), c.file().toStdString());
        EXPECT_EQ(failedCause.toStdString(), c.cause);
        EXPECT_TRUE(galleryPaths().isEmpty());
        // Back to a usable folder for the next row.
        if (!QFileInfo(folder).isDir())
            ASSERT_TRUE(QFile::remove(folder));
        folder = makeFolder(QStringLiteral("shots"));
        settings.setFolder(folder);
        settings.setFileNamePattern(QStringLiteral("Shot"));
    }
}

// The pattern is what the user typed: whatever it holds, the snapshot is one file directly in its folder and
// nothing is written anywhere else.
TEST_F(SnapshotterTest, AnyPatternGivesOneFileInItsFolder)
{
    // Separators are dropped and not replaced, so a/b becomes ab, and leading dots go too. 300
    // letters are cut to 239, which with .jpg makes 243. A pattern with nothing left gets a fixed
    // name. The control code literal is split in two because b is a hex digit and \x01b would be
    // read as one escape.
    struct Case
    {
        char const* what;
        QString pattern;
        QString file;
    } const cases[] = {
        {"climbing out", "../../x", "x.jpg"},
        {"absolute", "/x", "x.jpg"},
        {"a folder inside", "a/b", "ab.jpg"},
        {"hidden", ".x", "x.jpg"},
        {"control codes",
         QString::fromUtf8("a\x01"
                           "b\nc"),
         "abc.jpg"},
        {"Cyrillic and Japanese", QString::fromUtf8("Запись 東京"), QString::fromUtf8("Запись 東京.jpg")},
        {"longer than a name may be", QString(300, 'x'), QString(239, 'x') + ".jpg"},
        {"nothing usable", "..", "My Snapshot.jpg"},
    };
    QString const root = QString::fromStdString(temp.str());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        settings.setFileNamePattern(c.pattern);
        ASSERT_NO_FATAL_FAILURE(takeOne(snapshotter));
        EXPECT_EQ(announced.toStdString(), (folder + QLatin1Char('/') + c.file).toStdString());
        EXPECT_TRUE(QFileInfo(announced).isFile());
        // Folders and hidden entries count too, so a subfolder made from the pattern would show
        // here.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{c.file});
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("shots")});
        // Three rows expect x.jpg; without the removal the second of them would get x_1.jpg.
        ASSERT_TRUE(QFile::remove(announced));
    }
}

TEST_F(SnapshotterTest, EngineWithoutPictureLeavesNoFileBehind)
{
    BlankCore blank;
    Snapshotter shooter(&blank, &settings, &explorer);
    ASSERT_NO_FATAL_FAILURE(takeFailing(shooter));
    EXPECT_EQ(failedFile, folder + QStringLiteral("/Shot.jpg"));
    EXPECT_EQ(failedCause, QStringLiteral("The live output gave no picture"));
    EXPECT_TRUE(filesIn(folder).isEmpty())
        << "an empty or broken file was left: " << filesIn(folder).join(' ').toStdString();
    EXPECT_TRUE(galleryPaths().isEmpty());

    // Not stuck: the next take() is accepted.
    shooter.take();
    EXPECT_TRUE(shooter.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shooter.isRunning(); }, 10000));
}

TEST_F(SnapshotterTest, FailedCopyCostsOnlyThatCopy)
{
    // The blocked folder comes first in the list, so the good copy after it shows that one failure
    // does not stop the rest.
    QString const blocked = makeFolder(QStringLiteral("blocked"));
    QString const copies = makeFolder(QStringLiteral("copies"));
    settings.setDuplicateFolders({blocked, copies});
    settings.setDuplicateEnabled(true);
    ASSERT_NO_FATAL_FAILURE(blockFolder(blocked));

    ASSERT_NO_FATAL_FAILURE(takeOne(snapshotter));
    EXPECT_EQ(identify(folder + QStringLiteral("/Shot.jpg")), identified(kFrameSize));
    EXPECT_EQ(identify(copies + QStringLiteral("/Shot.jpg")), identified(kFrameSize));
    EXPECT_EQ(test_support::readFile(blocked), QByteArray("not a folder"));
    EXPECT_EQ(galleryPaths(), QStringList{folder + QStringLiteral("/Shot.jpg")});
}

} // namespace

VZ_USE_TEST_MAIN(gui_application);
