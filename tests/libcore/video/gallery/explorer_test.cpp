#include "libcore/video/gallery/album.h"
#include "libcore/video/gallery/explorer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

using core::video::gallery::Album;
using core::video::gallery::Explorer;
using core::video::gallery::File;

namespace {

TEST(GalleryExplorer, StartsWithTheSnapshotAndRecordingAlbums)
{
    Explorer explorer;
    ASSERT_EQ(explorer.albumCount(), 2);
    EXPECT_EQ(explorer.album(0)->name(), QStringLiteral("My snapshots"));
    EXPECT_EQ(explorer.album(1)->name(), QStringLiteral("My recordings"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(explorer.album(i)->type(), Album::BuiltIn);
        EXPECT_EQ(explorer.album(i)->fileCount(), 0);
    }
    EXPECT_EQ(explorer.mySnapshotsAlbum(), explorer.album(0));
    EXPECT_THROW(explorer.album(2), std::out_of_range);
    EXPECT_THROW(explorer.album(-1), std::out_of_range);
    EXPECT_THROW(explorer.album(0)->file(0), std::out_of_range);
}

TEST(GalleryExplorer, SnapshotsAlbumTakesExistingPicturesAndMoviesOnce)
{
    test_support::TempFolder temp;
    QString const root = QString::fromStdString(temp.str());
    auto const made = [&](QString const& name) {
        QString const path = root + QLatin1Char('/') + name;
        EXPECT_TRUE(test_support::writeFile(path, "bytes"));
        return path;
    };
    QString const folderNamedLikeAPicture = root + QStringLiteral("/folder.jpg");
    ASSERT_TRUE(QDir().mkpath(folderNamedLikeAPicture));

    struct Case
    {
        QString path;
        bool added;
        File::Type type;
    };
    Case const cases[] = {
        {made(QStringLiteral("Shot.jpg")), true, File::Image},
        {made(QStringLiteral("PHOTO.JPG")), true, File::Image},
        {made(QStringLiteral("clip.mp4")), true, File::Movie},
        {made(QStringLiteral("notes.txt")), false, File::Image},
        {root + QStringLiteral("/gone.jpg"), false, File::Image},
        {folderNamedLikeAPicture, false, File::Image},
    };

    Explorer explorer;
    auto const album = explorer.mySnapshotsAlbum();
    QSignalSpy added(album.data(), &Album::fileAdded);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        int const before = album->fileCount();
        explorer.addSnapshot(c.path);
        // A second entry of the same path changes nothing.
        explorer.addSnapshot(c.path);
        ASSERT_EQ(album->fileCount(), before + (c.added ? 1 : 0));
        EXPECT_EQ(album->isFileExist(c.path), c.added);
        if (!c.added)
            continue;
        auto const file = album->file(before);
        EXPECT_EQ(file->path(), c.path);
        EXPECT_EQ(file->type(), c.type);
        EXPECT_EQ(file->album(), QStringLiteral("My snapshots"));
        EXPECT_EQ(file->name(), c.path.section(QLatin1Char('/'), -1));
        ASSERT_EQ(added.count(), album->fileCount());
        EXPECT_EQ(added.last().at(0).value<QSharedPointer<File>>(), file);
    }
    EXPECT_EQ(explorer.album(1)->fileCount(), 0);
}

} // namespace
