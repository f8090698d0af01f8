// The loader's threads: its queue, the makers beside it, and the end of the loader while makers run.

#include "tests/libcore/media/thumbnails/thumbnail_fixture.h"

VZ_TEST_MAIN(thumbnail_loader_start)
{
    QGuiApplication application(argc, argv);
    // As the program names its settings, so that the default QSettings is an INI file of the test's home.
    QCoreApplication::setOrganizationName(QStringLiteral("VezmoraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("thumbnail_loader_test"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace loader_threads_test {

using namespace thumbnail_fixture;

class ThumbnailThreads : public Thumbnails
{
};

// Requests still waiting when the queue is cleared emit nothing; the running one answers as usual.
TEST_F(ThumbnailThreads, ClearQueueDropsOnlyTheWaitingRequests)
{
    HeldPicture const held(sources + QStringLiteral("/held.png"), Qt::blue);
    QString const waiting = picture(QStringLiteral("waiting.png"), QSize(64, 48), Qt::red);
    QString const later = picture(QStringLiteral("later.png"), QSize(64, 48), Qt::red);
    Loader loader(kPrefix);
    loader.setThumbnailSize(kBox);
    Answers answers(loader);

    loader.loadThumbnailAsync(sources + QStringLiteral("/held.png"), 1);
    for (int id = 2; id <= 5; ++id)
        loader.loadThumbnailAsync(waiting, id);
    ASSERT_TRUE(held.waitForReader());
    loader.clearQueue();
    held.release();
    loader.loadThumbnailAsync(later, 6);
    ASSERT_TRUE(answers.waitFor(2, 0));
    ASSERT_EQ(answers.loaded.size(), 2);
    EXPECT_EQ(answers.loaded.at(0).first, 1);
    EXPECT_EQ(answers.loaded.at(0).second.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(answers.loaded.at(1).first, 6);
    EXPECT_TRUE(answers.failed.isEmpty());
}

// Destroying the loader drops the waiting requests and waits for the running one, or for a maker beside the queue,
// whose entry is then in the stored map. One held maker at a time: a maker reading a pipe holds Qt's image plugin
// lock, which a second one would wait for.
TEST_F(ThumbnailThreads, DestructionWaitsForEveryRunningMaker)
{
    for (bool const queuedRequest : {true, false}) {
        SCOPED_TRACE(queuedRequest ? "queued request" : "beside the queue");
        QSettings().remove(QStringLiteral("vz"));
        QString const heldPath =
            sources + (queuedRequest ? QStringLiteral("/queued.png") : QStringLiteral("/beside.png"));
        HeldPicture const held(heldPath, Qt::blue);
        QString const waiting = picture(QStringLiteral("waiting.png"), QSize(64, 48), Qt::red);

        auto loader = std::make_unique<Loader>(kPrefix);
        loader->setThumbnailSize(kBox);
        std::atomic<int> answers{0};
        std::atomic<int> lastId{0};
        QObject::connect(loader.get(), &Loader::thumbnailLoad, [&](QPixmap const&, int id) {
            lastId = id;
            ++answers;
        });
        QFuture<QPixmap> future;
        if (queuedRequest) {
            loader->loadThumbnailAsync(heldPath, 1);
            loader->loadThumbnailAsync(waiting, 2);
        } else {
            future = loader->loadThumbnailOutOfQueue(heldPath);
        }
        ASSERT_TRUE(held.waitForReader());

        // The picture arrives once the destructor is under way; a destructor that did not wait would have stored
        // the map by then.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            held.release();
        });
        loader.reset();
        releaser.join();

        CacheMap const stored = storedMap();
        EXPECT_TRUE(stored.contains(heldPath));
        if (queuedRequest) {
            EXPECT_EQ(answers.load(), 1);
            EXPECT_EQ(lastId.load(), 1);
            // Waiting behind it, so dropped.
            EXPECT_FALSE(stored.contains(waiting));
        } else {
            ASSERT_TRUE(future.isFinished());
            EXPECT_EQ(future.result().toImage().pixelColor(5, 5), QColor(Qt::blue));
        }
    }
}

// A queued request answers before its cache file is written: the file waits while another request runs, and is
// written after it unless the entry was forgotten or the source changed meanwhile; a cleared queue or the end of the
// loader does not lose it.
TEST_F(ThumbnailThreads, CacheFilesOfQueuedRequestsFollowTheirAnswers)
{
    enum class Meanwhile
    {
        Nothing,
        QueueCleared,
        FileRemoved,
        SourceChanged,
        LoaderDestroyed,
    };
    struct Case
    {
        char const* name;
        Meanwhile meanwhile;
        bool written;
    } const cases[] = {
        {"nothing", Meanwhile::Nothing, true},
        {"queue cleared", Meanwhile::QueueCleared, true},
        {"entry removed", Meanwhile::FileRemoved, false},
        {"source changed", Meanwhile::SourceChanged, false},
        {"loader destroyed", Meanwhile::LoaderDestroyed, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cacheFolder()).removeRecursively();
        QSettings().remove(QStringLiteral("vz"));
        QString const shot = picture(QStringLiteral("shot.png"), QSize(64, 48), Qt::red);
        QString const later = picture(QStringLiteral("later.png"), QSize(64, 48), Qt::red);
        QString const name = QString::number(int(c.meanwhile));
        QString const firstPath = sources + QStringLiteral("/first-") + name + QStringLiteral(".png");
        QString const heldPath = sources + QStringLiteral("/held-") + name + QStringLiteral(".png");
        HeldPicture const first(firstPath, Qt::blue);
        HeldPicture const held(heldPath, Qt::blue);

        // Cache ids: 1 the first pipe, 2 the picture, 3 the pipe behind it, 4 the later picture. The first pipe
        // holds the queue until both requests behind it are queued.
        auto loader = std::make_unique<Loader>(kPrefix);
        loader->setThumbnailSize(kBox);
        Answers answers(*loader);
        loader->loadThumbnailAsync(firstPath, 1);
        ASSERT_TRUE(first.waitForReader());
        loader->loadThumbnailAsync(shot, 2);
        loader->loadThumbnailAsync(heldPath, 3);
        first.release();
        ASSERT_TRUE(answers.waitFor(2, 0));
        ASSERT_TRUE(held.waitForReader());
        // Answered, and the request behind it holds the queue: its cache file is not written yet.
        EXPECT_FALSE(QFileInfo::exists(cacheFile(2)));

        switch (c.meanwhile) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::QueueCleared:
            loader->clearQueue();
            break;
        case Meanwhile::FileRemoved:
            loader->removeFile(shot);
            break;
        case Meanwhile::SourceChanged:
            setModified(shot, QDateTime::currentDateTime().addSecs(60));
            break;
        case Meanwhile::LoaderDestroyed: {
            std::thread releaser([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                held.release();
            });
            loader.reset();
            releaser.join();
            EXPECT_TRUE(QFileInfo::exists(cacheFile(2)));
            EXPECT_EQ(storedMap().value(shot).id, 2u);
            continue;
        }
        }
        held.release();
        // Files are written in the order made, so once the later request's file is there, the picture's fate is
        // settled.
        loader->loadThumbnailAsync(later, 4);
        ASSERT_TRUE(answers.waitFor(4, 0));
        ASSERT_TRUE(QTest::qWaitFor([] { return QFileInfo::exists(cacheFile(4)); }, 10000));
        EXPECT_EQ(QFileInfo::exists(cacheFile(2)), c.written);
        if (c.written)
            EXPECT_EQ(QImage(cacheFile(2)).size(), QSize(40, 30));
    }
}

// Requests that keep coming do not keep every thumbnail in memory: past 48 waiting for their files, the oldest is
// written before the next answer. The queue is held at both ends, so that the loader's thread never finds it empty
// in between (a pipe's own file is not written: writing the picture into it changed its modification time).
TEST_F(ThumbnailThreads, ALongRunOfRequestsWritesItsOldestFiles)
{
    QStringList paths;
    for (int i = 0; i < 49; ++i)
        paths.append(picture(QStringLiteral("run%1.png").arg(i), QSize(64, 48), Qt::red));
    HeldPicture const first(sources + QStringLiteral("/first.png"), Qt::blue);
    HeldPicture const last(sources + QStringLiteral("/last.png"), Qt::blue);
    Loader loader(kPrefix);
    loader.setThumbnailSize(kBox);
    Answers answers(loader);
    loader.loadThumbnailAsync(sources + QStringLiteral("/first.png"), 0);
    ASSERT_TRUE(first.waitForReader());
    for (int i = 0; i < paths.size(); ++i)
        loader.loadThumbnailAsync(paths.at(i), i + 1);
    loader.loadThumbnailAsync(sources + QStringLiteral("/last.png"), 50);
    first.release();
    ASSERT_TRUE(last.waitForReader());
    // Cache ids: 1 the first pipe, 2 to 50 the pictures. Fifty made, the two oldest written.
    EXPECT_TRUE(QFileInfo::exists(cacheFile(2)));
    EXPECT_FALSE(QFileInfo::exists(cacheFile(3)));
    last.release();
    ASSERT_TRUE(answers.waitFor(51, 0));
    EXPECT_TRUE(QTest::qWaitFor([] { return QFileInfo::exists(cacheFile(50)); }, 10000));
}

// Makers on the queue, on the caller's thread and beside the queue at once hand out distinct ids.
TEST_F(ThumbnailThreads, MakersSideBySideHandOutDistinctIds)
{
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths.append(picture(QStringLiteral("p%1.png").arg(i), QSize(64 + i, 48), Qt::red));
    {
        Loader loader(kPrefix);
        loader.setThumbnailSize(kBox);
        Answers answers(loader);
        QList<QFuture<QPixmap>> futures;
        for (int i = 0; i < 4; ++i)
            loader.loadThumbnailAsync(paths.at(i), i);
        for (int i = 4; i < 8; ++i)
            futures.append(loader.loadThumbnailOutOfQueue(paths.at(i)));
        for (int i = 8; i < 12; ++i)
            EXPECT_FALSE(loader.loadThumbnail(paths.at(i)).isNull());
        for (auto& future : futures)
            EXPECT_FALSE(future.result().isNull());
        ASSERT_TRUE(answers.waitFor(4, 0));
        // In the order queued.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(answers.loaded.at(i).first, i);
    }
    CacheMap const stored = storedMap();
    ASSERT_EQ(stored.size(), 12);
    std::set<std::uint64_t> ids;
    for (CachedItem const& item : stored)
        ids.insert(item.id);
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_EQ(*ids.begin(), 1u);
    EXPECT_EQ(*ids.rbegin(), 12u);
}

} // namespace loader_threads_test
