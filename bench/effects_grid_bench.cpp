// Opening "All Effects" in the effects panel's grid: the time from an empty panel until the first screen of tiles
// shows its thumbnails, with 5,000 effects, against a plain QListView in icon mode showing the same names and the
// same thumbnails (a model that decodes a picture on the interface thread when the view first asks for it, and
// keeps it). One run, under a display (xvfb-run).
//
//     xvfb-run -a -s "-screen 0 1920x1440x24" vz_effects_grid_bench [effects, default 5000]
//
// The effects' thumbnails are PNG files of 160 by 100 pixels in a temporary folder, one per effect, read by
// effect hash as the catalogue's reader does. Goal: the grid at most 2 times the plain list.
//
// Then the grid scrolls down three screens, waiting each time until the screen has its thumbnails, and back to the
// top: the thumbnails read on the way back must be none (the dispenser's cache answers for what was seen).

#include "bench/elapsed.h"
#include "bench/run_until.h"
#include "libcore/settings/types/effect_hash.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_widget.h"
#include "ui/tools/effects/item_list_delegate.h"
#include "ui/tools/effects/item_list_view.h"
#include "ui/tools/effects/sorted_item_collection.h"
#include "ui/tools/effects/thumbnail_dispenser.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using bench::runUntil;

using core::video::effects::EffectHash;
using namespace ui::tools::effects;

struct Catalogue
{
    QTemporaryDir folder;
    std::vector<EffectHash> hashes;
    std::vector<QString> names;
    std::map<EffectHash, QString> paths;
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);

    explicit Catalogue(int count)
    {
        if (!folder.isValid())
            throw std::runtime_error("no temporary folder");
        for (int i = 0; i < count; ++i) {
            QImage image(160, 100, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
            QPainter painter(&image);
            painter.setPen(Qt::white);
            painter.drawLine(0, 0, 159, 99);
            painter.end();
            QString const path = folder.filePath(QStringLiteral("%1.png").arg(i));
            if (!image.save(path))
                throw std::runtime_error("cannot write a thumbnail");
            EffectHash const hash = core::video::effects::calculateHash(QByteArray("effect ") + QByteArray::number(i));
            hashes.push_back(hash);
            names.push_back(QStringLiteral("Effect %1").arg(i, 5, 10, QLatin1Char('0')));
            paths[hash] = path;
        }
    }

    ThumbnailDispenser::Reader reader() const
    {
        // The map is not changed after construction; the reader may run on a pool thread.
        return [paths = paths, reads = reads](EffectHash const& hash) {
            ++*reads;
            auto const found = paths.find(hash);
            return found == paths.end() ? QImage() : QImage(found->second);
        };
    }
};

struct GridRun
{
    double openMs = 0;
    int tiles = 0;
    int readsBack = -1;
};

bool screenHasPictures(QScrollArea& scroll, ItemListView& grid)
{
    QRect const seen(QPoint(0, scroll.verticalScrollBar()->value()), scroll.viewport()->size());
    bool any = false;
    for (EffectWidget* const tile : grid.findChildren<EffectWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!tile->isVisible() || !tile->geometry().intersects(seen))
            continue;
        any = true;
        if (tile->pixmap().isNull())
            return false;
    }
    return any;
}

GridRun runGrid(Catalogue const& catalogue)
{
    GridRun result;
    ThumbnailDispenser dispenser(catalogue.reader());
    std::vector<ItemPtr> items;
    for (std::size_t i = 0; i < catalogue.hashes.size(); ++i)
        items.push_back(
            std::make_shared<Item>(std::make_shared<EffectInfo>(catalogue.hashes[i], catalogue.names[i], 0)));

    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.resize(330, 700);
    scroll.show();
    runUntil([&] { return scroll.isVisible(); });
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    auto const delegate = std::make_shared<ItemListDelegate>(&dispenser);
    delegate->setEffectsRemovable(true);
    delegate->setNotifyMarkerEnabled(true);
    auto* const grid = new ItemListView(delegate);
    grid->setContentsMargins(16, 0, 16, 16);
    SortedItemCollection collection;
    QObject::connect(&collection, &SortedItemCollection::resultChanged, grid,
                     [&] { grid->setItems(collection.resultItems()); });
    collection.reset(items);
    collection.update();
    scroll.setWidget(grid);
    if (!runUntil([&] { return screenHasPictures(scroll, *grid); }))
        throw std::runtime_error("the grid's first screen got no thumbnails");
    result.openMs = bench::msSince(clock);
    result.tiles = grid->liveViewCount();

    for (int screen = 1; screen <= 3; ++screen) {
        scroll.verticalScrollBar()->setValue(screen * scroll.viewport()->height());
        if (!runUntil([&] { return screenHasPictures(scroll, *grid); }))
            throw std::runtime_error("a scrolled screen got no thumbnails");
    }
    // The tiles of the bands round the last screen load as well; they were all on screen on the way down.
    if (!runUntil([&] {
            for (EffectWidget* const tile : grid->findChildren<EffectWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (tile->isVisible() && tile->pixmap().isNull())
                    return false;
            return true;
        }))
        throw std::runtime_error("the bands' tiles got no thumbnails");
    int const before = *catalogue.reads;
    for (int screen = 2; screen >= 0; --screen) {
        scroll.verticalScrollBar()->setValue(screen * scroll.viewport()->height());
        if (!runUntil([&] { return screenHasPictures(scroll, *grid); }))
            throw std::runtime_error("a screen on the way back got no thumbnails");
    }
    QThreadPool::globalInstance()->waitForDone(20000);
    QApplication::processEvents();
    result.readsBack = *catalogue.reads - before;
    return result;
}

// The plain list: names and pictures, a picture decoded when the view first asks for it.
class PlainModel : public QAbstractListModel
{
public:
    explicit PlainModel(Catalogue const& catalogue) : m_catalogue(catalogue) {}

    int rowCount(QModelIndex const& parent) const override
    {
        return parent.isValid() ? 0 : int(m_catalogue.hashes.size());
    }

    QVariant data(QModelIndex const& index, int role) const override
    {
        std::size_t const row = std::size_t(index.row());
        if (role == Qt::DisplayRole)
            return m_catalogue.names[row];
        if (role != Qt::DecorationRole)
            return {};
        auto found = m_icons.find(row);
        if (found == m_icons.end()) {
            QImage const image(m_catalogue.paths.at(m_catalogue.hashes[row]));
            found =
                m_icons
                    .emplace(row,
                             QPixmap::fromImage(image.scaled(130, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation)))
                    .first;
        }
        return found->second;
    }

    int decoded() const { return int(m_icons.size()); }
    bool hasPicture(int row) const { return m_icons.count(std::size_t(row)) > 0; }

private:
    Catalogue const& m_catalogue;
    mutable std::map<std::size_t, QPixmap> m_icons;
};

double runPlainList(Catalogue const& catalogue, int* decoded)
{
    QListView view;
    view.setViewMode(QListView::IconMode);
    view.setIconSize(QSize(130, 80));
    view.setGridSize(QSize(138, 116));
    view.setUniformItemSizes(true);
    view.setMovement(QListView::Static);
    view.setResizeMode(QListView::Adjust);
    view.resize(330, 700);
    view.show();
    runUntil([&] { return view.isVisible(); });
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    PlainModel model(catalogue);
    view.setModel(&model);
    // Every item the view shows on its first screen has its picture.
    auto const screenHasPictures = [&] {
        if (model.decoded() == 0)
            return false;
        QRect const seen = view.viewport()->rect();
        for (int row = 0; row < model.rowCount(QModelIndex()); ++row) {
            QRect const place = view.visualRect(model.index(row));
            if (place.top() > seen.bottom())
                break;
            if (place.intersects(seen) && !model.hasPicture(row))
                return false;
        }
        return true;
    };
    if (!runUntil(screenHasPictures))
        throw std::runtime_error("the plain list painted no thumbnails");
    double const ms = bench::msSince(clock);
    *decoded = model.decoded();
    return ms;
}

int run(int argc, char** argv)
{
    int const count = argc > 1 ? std::atoi(argv[1]) : 5000;
    if (count < 10)
        throw std::runtime_error("at least 10 effects");
    std::printf("writing %d thumbnails...\n", count);
    std::fflush(stdout);
    Catalogue const catalogue(count);

    ui::common::initSvgIconRendererChacher();
    GridRun grid;
    int plainDecoded = 0;
    double plainMs = 0;
    {
        ui::Application application;
        // The plain list first, so that the files are in the page cache for both alike.
        plainMs = runPlainList(catalogue, &plainDecoded);
        grid = runGrid(catalogue);
    }
    ui::common::deinitSvgIconRendererChacher();

    double const ratio = grid.openMs / plainMs;
    std::printf("effects: %d\n", count);
    std::printf("plain QListView, first screen with thumbnails: %.1f ms (%d pictures decoded)\n", plainMs,
                plainDecoded);
    std::printf("effect grid, first screen with thumbnails:     %.1f ms (%d tiles alive)\n", grid.openMs, grid.tiles);
    std::printf("ratio grid / plain: %.2f (goal: at most 2.00) %s\n", ratio, ratio <= 2.0 ? "ok" : "MISSED");
    std::printf("thumbnails read scrolling back over three seen screens: %d (goal: 0) %s\n", grid.readsBack,
                grid.readsBack == 0 ? "ok" : "MISSED");
    return ratio <= 2.0 && grid.readsBack == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    try {
        return run(argc, argv);
    } catch (std::exception const& error) {
        std::fprintf(stderr, "vz_effects_grid_bench: %s\n", error.what());
        return 1;
    }
}
