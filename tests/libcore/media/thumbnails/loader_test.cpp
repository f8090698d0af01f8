// The gallery thumbnail loader on real pictures, movies ffmpeg makes and the cache folder of the test's own data
// home: cache ids and files, reuse and remaking by modification time, durations and failures.

#include "tests/libcore/media/thumbnails/thumbnail_fixture.h"

VZ_USE_TEST_MAIN(thumbnail_loader_start);

namespace loader_test {

using namespace thumbnail_fixture;

// A fresh cache folder starts the ids at 1; an existing one continues after the largest stored id, or at 2 on an
// empty stored map.
TEST_F(Thumbnails, CacheIdsStartFromTheStoredMap)
{
    struct Case
    {
        char const* name;
        bool folderExists;
        bool storeMap;
        int expectedId;
    } const cases[] = {
        {"fresh folder, stored map ignored", false, true, 1},
        {"existing folder, ids up to 40", true, true, 41},
        {"existing folder, no stored map", true, false, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored types are known to the settings once a loader has been made.
        {
            Loader registering(QStringLiteral("vz/elsewhere/"));
        }
        QDir(cacheFolder()).removeRecursively();
        QSettings().remove(QStringLiteral("vz"));
        if (c.folderExists) {
            ASSERT_TRUE(QDir().mkpath(cacheFolder()));
        }
        if (c.storeMap) {
            CacheMap map;
            map.insert(QStringLiteral("/old/a.png"), CachedItem{40, 0});
            map.insert(QStringLiteral("/old/b.mp4"), CachedItem{7, 12});
            QSettings().setValue(kPrefix + QStringLiteral("cache_map"), QVariant::fromValue(map));
        }
        QString const source = picture(QStringLiteral("wide.png"), QSize(200, 100), Qt::red);
        {
            Loader loader(kPrefix);
            loader.setThumbnailSize(kBox);
            QPixmap const thumbnail = loader.loadThumbnail(source);
            EXPECT_EQ(thumbnail.size(), QSize(40, 20));
            EXPECT_TRUE(QFileInfo::exists(cacheFile(c.expectedId))) << c.expectedId;
            EXPECT_EQ(QImage(cacheFile(c.expectedId)).size(), QSize(40, 20));
            EXPECT_EQ(loader.getDuration(QStringLiteral("/old/b.mp4")), c.folderExists && c.storeMap ? 12 : 0);
        }
        // The whole map is stored at the end, under the type name the stored value carries.
        CacheMap const stored = storedMap();
        EXPECT_EQ(stored.value(source).id, std::uint64_t(c.expectedId));
        EXPECT_EQ(stored.contains(QStringLiteral("/old/a.png")), c.folderExists && c.storeMap);
        QString const ini = QString::fromUtf8(test_support::readFile(QSettings().fileName()));
        EXPECT_TRUE(ini.contains(QStringLiteral("QMap<QString,CachedItem>"))) << ini.toStdString();
    }
}

// A thumbnail is made once per version of its source: an unchanged source gives the cached PNG, a source newer
// than its cache file is made again under the same id.
TEST_F(Thumbnails, CachedUntilTheSourceChanges)
{
    QString const source = picture(QStringLiteral("shot.png"), QSize(80, 60), Qt::red);
    Loader loader(kPrefix);
    loader.setThumbnailSize(kBox);
    EXPECT_EQ(loader.loadThumbnail(source).toImage().pixelColor(5, 5), QColor(Qt::red));

    // New pixels, but the file looks older than its thumbnail: the cache answers, also at another size.
    QDateTime const now = QDateTime::currentDateTime();
    filled(QSize(80, 60), Qt::blue).save(source);
    setModified(cacheFile(1), now.addSecs(-600));
    setModified(source, now.addSecs(-1200));
    loader.setThumbnailSize(QSize(20, 15));
    QImage const cached = loader.loadThumbnail(source).toImage();
    EXPECT_EQ(cached.size(), kBox);
    EXPECT_EQ(cached.pixelColor(5, 5), QColor(Qt::red));

    // Newer than the cache file: made again, at the new size, in the same file.
    setModified(source, now.addSecs(-300));
    QImage const remade = loader.loadThumbnail(source).toImage();
    EXPECT_EQ(remade.size(), QSize(20, 15));
    EXPECT_EQ(remade.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(QImage(cacheFile(1)).pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_FALSE(QFileInfo::exists(cacheFile(2)));

    // A cache file that is gone is made again under the same id.
    ASSERT_TRUE(QFile::remove(cacheFile(1)));
    EXPECT_FALSE(loader.loadThumbnail(source).isNull());
    EXPECT_TRUE(QFileInfo::exists(cacheFile(1)));
}

// Durations of real movies, known once their thumbnail has been made; pictures keep 0.
TEST_F(Thumbnails, MovieDurationsAndThumbnails)
{
    QString const longer = movie(QStringLiteral("long.mp4"), 2.5);
    QString const shorter = movie(QStringLiteral("short.MOV"), 1.2);
    QString const still = picture(QStringLiteral("still.jpg"), QSize(64, 64), Qt::green);
    Loader loader(kPrefix);
    loader.setThumbnailSize(kBox);
    EXPECT_EQ(loader.getDuration(longer), 0);

    QPixmap const thumbnail = loader.loadThumbnail(longer);
    EXPECT_EQ(thumbnail.size(), kBox);
    EXPECT_EQ(loader.getDuration(longer), 2);
    EXPECT_FALSE(loader.loadThumbnailOutOfQueue(shorter).result().isNull());
    EXPECT_EQ(loader.getDuration(shorter), 1);
    EXPECT_FALSE(loader.loadThumbnail(still).isNull());
    EXPECT_EQ(loader.getDuration(still), 0);
    EXPECT_EQ(loader.getDuration(sources + QStringLiteral("/never.mp4")), 0);
    for (int id = 1; id <= 3; ++id)
        EXPECT_TRUE(QFileInfo::exists(cacheFile(id))) << id;
    // From the cache: the duration stays.
    EXPECT_EQ(loader.loadThumbnail(longer).size(), kBox);
    EXPECT_EQ(loader.getDuration(longer), 2);
}

// The failures of a queued request, and what each leaves behind.
TEST_F(Thumbnails, FailuresAnswerWithTheRequestId)
{
    QString const notAMovie = sources + QStringLiteral("/text.mp4");
    ASSERT_TRUE(test_support::writeFile(notAMovie, "not a movie"));
    QString const brokenPicture = sources + QStringLiteral("/broken.png");
    ASSERT_TRUE(test_support::writeFile(brokenPicture, "not a picture"));
    QString const document = sources + QStringLiteral("/notes.doc");
    ASSERT_TRUE(test_support::writeFile(document, "words"));
    QString const good = picture(QStringLiteral("good.png"), QSize(64, 48), Qt::red);

    Loader loader(kPrefix);
    Answers answers(loader);

    // Without a thumbnail size every new thumbnail comes out empty; its entry still takes an id.
    loader.loadThumbnailAsync(good, 10);
    ASSERT_TRUE(answers.waitFor(0, 1));
    EXPECT_EQ(answers.failed.takeFirst(), 10);
    EXPECT_FALSE(QFileInfo::exists(cacheFile(1)));

    loader.setThumbnailSize(kBox);
    loader.loadThumbnailAsync(notAMovie, 11);     // no placeholder picture: fails, nothing cached
    loader.loadThumbnailAsync(document, 12);      // neither kind: fails without an entry
    loader.loadThumbnailAsync(brokenPicture, 13); // takes id 2, writes no file
    loader.loadThumbnailAsync(good, 14);          // its entry of id 1
    ASSERT_TRUE(answers.waitFor(1, 3));
    EXPECT_EQ(answers.failed, (QVector<int>{11, 12, 13}));
    ASSERT_EQ(answers.loaded.size(), 1);
    EXPECT_EQ(answers.loaded.at(0).first, 14);
    EXPECT_EQ(answers.loaded.at(0).second.size(), QSize(40, 30));
    // Written after the answer, once no request waits.
    EXPECT_TRUE(QTest::qWaitFor([] { return QFileInfo::exists(cacheFile(1)); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(cacheFile(2)));
    EXPECT_TRUE(loader.loadThumbnail(document).isNull());

    QString const next = picture(QStringLiteral("next.png"), QSize(64, 48), Qt::red);
    EXPECT_FALSE(loader.loadThumbnail(next).isNull());
    EXPECT_TRUE(QFileInfo::exists(cacheFile(3)));
}

TEST_F(Thumbnails, RemoveFileForgetsTheEntryAndItsPicture)
{
    QString const source = picture(QStringLiteral("shot.png"), QSize(64, 48), Qt::red);
    QString const other = picture(QStringLiteral("other.png"), QSize(64, 48), Qt::red);
    Loader loader(kPrefix);
    loader.setThumbnailSize(kBox);
    loader.removeFile(source);
    EXPECT_FALSE(loader.loadThumbnail(source).isNull());
    EXPECT_FALSE(loader.loadThumbnail(other).isNull());
    loader.removeFile(sources + QStringLiteral("/never.png"));
    EXPECT_TRUE(QFileInfo::exists(cacheFile(1)));

    loader.removeFile(source);
    EXPECT_FALSE(QFileInfo::exists(cacheFile(1)));
    EXPECT_TRUE(QFileInfo::exists(cacheFile(2)));
    EXPECT_FALSE(loader.loadThumbnail(source).isNull());
    EXPECT_TRUE(QFileInfo::exists(cacheFile(3)));
    EXPECT_FALSE(QFileInfo::exists(cacheFile(1)));
}

} // namespace loader_test
