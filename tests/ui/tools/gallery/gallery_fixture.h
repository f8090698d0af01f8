#pragma once

// The gallery's model and tiles over a real gallery explorer (its albums stored in the test's own QSettings), a
// real thumbnail loader and real picture files, with the dialogs shown for real over a main window.

#include "core/facade/gallery.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/gallery/album.h"
#include "libcore/video/gallery/explorer.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/tools/gallery/media_manager.h"

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include <memory>

namespace gallery_test {

using core::facade::Gallery;
using ui::tools::gallery::AlbumContextType;
using ui::tools::gallery::MediaInfo;
using ui::tools::gallery::MediaManager;

// The animation clock the test sets.
class ManualClock : public ui::tools::gallery::AnimationClock
{
public:
    qint64 nowMs() override { return now; }
    qint64 now = 1000000;
};

class GalleryFixture : public dialog_kit::DialogKitTest
{
protected:
    void SetUp() override
    {
        DialogKitTest::SetUp();
        QSettings().remove(QStringLiteral("vz"));
        QDir(core::misc::galleryThumbnailsCacheFolder()).removeRecursively();
        sources = QDir::tempPath() + QStringLiteral("/vz-gallery-sources-") + QString::number(getpid());
        QDir(sources).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(sources));
        clock = std::make_shared<ManualClock>();
        ui::tools::gallery::setAnimationClock(clock);
        explorer = std::make_unique<core::video::gallery::Explorer>();
        gallery = std::make_unique<Gallery>(*explorer);
    }

    void TearDown() override
    {
        manager.reset();
        gallery.reset();
        explorer.reset();
        ui::tools::gallery::setAnimationClock(nullptr);
        QSettings().remove(QStringLiteral("vz"));
        QDir(core::misc::galleryThumbnailsCacheFolder()).removeRecursively();
        QDir(sources).removeRecursively();
        DialogKitTest::TearDown();
    }

    // An empty gallery again. The explorer writes its albums as it goes, so it goes before the store is emptied.
    void freshGallery()
    {
        manager.reset();
        gallery.reset();
        explorer.reset();
        QSettings().remove(QStringLiteral("vz"));
        explorer = std::make_unique<core::video::gallery::Explorer>();
        gallery = std::make_unique<Gallery>(*explorer);
    }

    // A picture file of one colour, so that a thumbnail shows which file it came from.
    QString picture(QString const& name, QColor const& colour = Qt::darkCyan, QSize const& size = QSize(64, 48))
    {
        QString const path = sources + QLatin1Char('/') + name;
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }

    // Paths of files that need not exist: the window and the filters never read them.
    static QStringList names(QString const& stem, int count, QString const& suffix = QStringLiteral(".png"))
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths.append(QStringLiteral("/nowhere/%1%2%3").arg(stem).arg(i, 5, 10, QLatin1Char('0')).arg(suffix));
        return paths;
    }

    QSharedPointer<core::video::gallery::Album> album(QString const& name) const
    {
        if (!explorer->isAlbumExist(name))
            explorer->addAlbum(name);
        return explorer->album(name);
    }

    void makeManager() { manager = std::make_unique<MediaManager>(gallery.get()); }

    // Until no slot waits for its thumbnail.
    bool thumbnailsSettled() const
    {
        return QTest::qWaitFor([this] { return !manager->hasLoading(); }, 20000);
    }

    QString sources;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<core::video::gallery::Explorer> explorer;
    std::unique_ptr<Gallery> gallery;
    std::unique_ptr<MediaManager> manager;
};

} // namespace gallery_test
