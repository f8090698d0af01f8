// A plain timing program for the media gallery:
//
//     build/bench/vz_gallery_bench [files, default 10000] [rounds, default 5]
//
// That many small pictures in one album (the thumbnail cache empty); the time from making the media manager, the
// tiles' context and a panel of 40 tiles in the ring layout until the first screen shows every thumbnail, against a
// QListView in icon mode over a model of the same files whose first screen gets its icons read and scaled by
// QImageReader. Goal: at most 2 x, and never more than 40 thumbnails asked for at once. A second run of the gallery
// with the thumbnails the first one cached shows what the loader's making and storing of them costs. One round of
// all three runs first untimed, so that neither side pays alone for what the process does once (image plugins,
// fonts, the style); then the rounds, each the three in turn, and the medians.

#include "bench/elapsed.h"
#include "bench/percentile.h"
#include "bench/run_until.h"
#include "bench/temporary_home.h"
#include "core/facade/gallery.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/gallery/album.h"
#include "libcore/video/gallery/explorer.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/tools/gallery/media_manager.h"
#include "ui/tools/gallery/media_preview.h"
#include "ui/tools/gallery/ring_layout.h"
#include "ui/tools/gallery/shared_preview_context.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QListView>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using ui::tools::gallery::MediaInfo;
using ui::tools::gallery::MediaManager;

constexpr int kTiles = 40;
QSize const kThumbnail(188, 130);

QStringList makePictures(QString const& folder, int count)
{
    QStringList paths;
    QImage image(320, 240, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        image.fill(QColor::fromHsv(i % 360, 200, 200));
        QString const path = QStringLiteral("%1/p%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        if (!image.save(path, "JPG"))
            throw std::runtime_error("cannot write the pictures");
        paths.append(path);
    }
    return paths;
}

struct GalleryRun
{
    double ms = 0;
    int mostAtOnce = 0;
};

GalleryRun runGallery(QStringList const& paths, bool emptyCache)
{
    if (emptyCache)
        QDir(core::misc::galleryThumbnailsCacheFolder()).removeRecursively();
    core::video::gallery::Explorer explorer;
    // The album the first run made is stored and comes back with its files.
    if (!explorer.isAlbumExist(QStringLiteral("Bench"))) {
        explorer.addAlbum(QStringLiteral("Bench"));
        explorer.album(QStringLiteral("Bench"))->addMediaFiles(paths);
    }
    core::facade::Gallery gallery(explorer);

    QElapsedTimer clock;
    clock.start();
    MediaManager manager(&gallery);
    manager.setCurrentAlbum(QStringLiteral("Bench"), 0);
    ui::tools::gallery::SharedPreviewContext context(&manager);
    QScrollArea area;
    auto* const panel = new QWidget;
    auto* const ring = new ui::tools::gallery::RingLayout;
    panel->setLayout(ring);
    for (int i = 0; i < kTiles; ++i)
        ring->addWidget(new ui::tools::gallery::MediaPreview(&context, panel));
    ring->setIndexedSize(context.previewSize());
    ring->setColumnCount(2);
    ring->setVirtualElementCount(manager.currentFileCount());
    area.setWidget(panel);
    area.resize(400, 600);
    area.show();

    GalleryRun run;
    auto const loading = [&] {
        int count = 0;
        for (int i = 0; i < kTiles; ++i)
            count += manager.mediaInfo(i).state == MediaInfo::State::Loading ? 1 : 0;
        run.mostAtOnce = std::max(run.mostAtOnce, count);
        return count;
    };
    if (!bench::runUntil([&] { return loading() == 0; }))
        throw std::runtime_error("the gallery's thumbnails never came");
    area.grab();
    run.ms = bench::msSince(clock);
    for (int i = 0; i < kTiles; ++i) {
        if (manager.mediaInfo(i).state != MediaInfo::State::Loaded)
            throw std::runtime_error("a thumbnail of the first screen failed");
    }
    return run;
}

double runListView(QStringList const& paths)
{
    QElapsedTimer clock;
    clock.start();
    QStandardItemModel model;
    for (QString const& path : paths)
        model.appendRow(new QStandardItem(QFileInfo(path).fileName()));
    QListView view;
    view.setViewMode(QListView::IconMode);
    view.setIconSize(kThumbnail);
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(400, 600);
    view.show();
    for (int i = 0; i < kTiles; ++i) {
        QImageReader reader(paths.at(i));
        reader.setScaledSize(reader.size().scaled(kThumbnail, Qt::KeepAspectRatio));
        model.item(i)->setIcon(QPixmap::fromImage(reader.read()));
    }
    view.grab();
    return bench::msSince(clock);
}

int run(int argc, char** argv)
{
    int const files = argc > 1 ? std::max(kTiles, std::atoi(argv[1])) : 10000;
    int const rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    ui::common::initSvgIconRendererChacher();
    ui::Application application;
    QTemporaryDir folder;
    QStringList const paths = makePictures(folder.path(), files);
    std::vector<double> empty;
    std::vector<double> cached;
    std::vector<double> list;
    int mostAtOnce = 0;
    for (int round = -1; round < rounds; ++round) {
        GalleryRun const first = runGallery(paths, true);
        // Again, with the thumbnails the first run left in the loader's cache.
        GalleryRun const second = runGallery(paths, false);
        double const peer = runListView(paths);
        if (round < 0)
            continue;
        empty.push_back(first.ms);
        cached.push_back(second.ms);
        list.push_back(peer);
        mostAtOnce = std::max({mostAtOnce, first.mostAtOnce, second.mostAtOnce});
    }
    double const gallery = bench::percentile(empty, 0.5);
    double const peer = bench::percentile(list, 0.5);
    std::printf(
        "gallery of %d files, first screen of %d thumbnails: %.1f ms (median of %d; at most %d asked at once)\n", files,
        kTiles, gallery, rounds, mostAtOnce);
    std::printf("the same with the thumbnails cached from the first run: %.1f ms\n", bench::percentile(cached, 0.5));
    std::printf("QListView in icon mode, the same first screen: %.1f ms\n", peer);
    std::printf("ratio %.2f (goal at most 2), at most 40 at once: %s\n", gallery / peer,
                mostAtOnce <= kTiles ? "yes" : "no");
    ui::common::deinitSvgIconRendererChacher();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QApplication>(argc, argv, "vz_gallery_bench", run);
}
