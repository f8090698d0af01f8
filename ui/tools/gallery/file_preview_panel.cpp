/*
 * Shows a file list of any length through a fixed set of tiles, made once and placed by
 * RingLayout. Each paint finds the rows in view and gives the manager and the layout the same
 * offset, so the loaded files and the tiles move together. Changes of the list set the layout's
 * virtual length, and loading events repaint. A timer repaints while something loads or fades in,
 * and a click or delete reaches its file through the tile's index.
 */
#include "ui/tools/gallery/file_preview_panel.h"

#include "ui/dialogs/message_dialogs.h"
#include "ui/dialogs/sharing/sharing_dialog.h"
#include "ui/tools/gallery/media_manager.h"
#include "ui/tools/gallery/media_preview.h"
#include "ui/tools/gallery/ring_layout.h"
#include "ui/tools/gallery/shared_preview_context.h"

#include <QPaintEvent>
#include <QTimer>

namespace ui::tools::gallery {

namespace {

// How often the panel repaints while thumbnails load or fade in.
int const galleryRefreshMs = 20;

} // namespace

class FilePreviewPanel::Impl : public QObject
{
public:
    Impl(FilePreviewPanel* owner, SharedPreviewContext* context)
        : owner(owner), context(context), manager(context->manager()), layout(new RingLayout())
    {
        refresh.setInterval(galleryRefreshMs);
        connect(manager, &MediaManager::filesAdded, this, &Impl::updateLayout);
        connect(manager, &MediaManager::fileRemoved, this, &Impl::updateLayout);
        connect(manager, &MediaManager::filterUpdated, this, &Impl::updateLayout);
        // A change of album or kind filter changes the list's length too, without a signal of its own to the
        // panel otherwise.
        connect(manager, &MediaManager::currentAlbumChanged, this, &Impl::updateLayout);
        connect(manager, &MediaManager::fileNotified, this, &Impl::updateTimeOut);
        connect(manager, &MediaManager::offsetChanged, this, &Impl::updateTimeOut);
        connect(manager, &MediaManager::thumbnailLoaded, this, &Impl::repaintNeeded);
        connect(manager, &MediaManager::thumbnailLoadFailed, this, &Impl::repaintNeeded);
        connect(&refresh, &QTimer::timeout, this, &Impl::updateTimeOut, Qt::QueuedConnection);

        layout->setContentsMargins(0, 0, 0, 0);
        // The number of tiles is fixed here, while followPaintedRows asks loadedCount() again to
        // centre the window; the two must stay equal.
        int const tiles = manager->loadedCount();
        previews.reserve(tiles);
        for (int i = 0; i < tiles; ++i) {
            auto* const preview = new MediaPreview(context, owner);
            layout->addWidget(preview);
            previews.push_back(preview);
            connect(preview, &MediaPreview::clicked, this, &Impl::previewClicked);
            connect(preview, &MediaPreview::deleteButtonClicked, this, &Impl::deleteButtonClicked);
        }
        owner->setLayout(layout);
        updateLayout();
        setSizeMode(SizeMode::SmallIcons);
    }

    void setSizeMode(SizeMode value)
    {
        mode = value;
        // The mode goes to the context first, because the size handed to the layout is read back
        // from the context on the next line.
        context->setSizeMode(value);
        layout->setIndexedSize(context->previewSize());
        layout->setColumnCount(value == SizeMode::LargeIcons ? 1 : 2);
    }

    // Repaints every 20 ms while thumbnails load and for the fade after the latest arrived.
    void decideTimer()
    {
        // A thumbnail that arrived at time t keeps the timer running until t + kThumbnailFadeMs,
        // even when nothing else is loading.
        bool const busy = manager->hasLoading() || animationNow() - manager->lastLoadTimeStamp() < kThumbnailFadeMs;
        if (busy) {
            // Starting a running QTimer begins its interval anew, so frequent signals could keep
            // putting the timeout off.
            if (!refresh.isActive())
                refresh.start();
        } else {
            refresh.stop();
        }
    }

    void updateLayout()
    {
        layout->setVirtualElementCount(manager->currentFileCount());
        // A hidden panel does not start the timer here; showEvent calls this method again once the
        // panel is visible.
        if (owner->isVisible() && !refresh.isActive()) {
            decideTimer();
            owner->update();
        }
        owner->update();
    }

    // Runs on each tick and decides anew, so the timer stops itself after the last fade. The
    // repaint comes after that decision, which draws the final state once more.
    void updateTimeOut()
    {
        decideTimer();
        owner->update();
    }

    void repaintNeeded()
    {
        // While the timer runs, its next tick checks the loading state anyway, and a hidden panel
        // needs no timer, so a repaint request is enough.
        if (!owner->isVisible() || refresh.isActive()) {
            owner->update();
            return;
        }
        updateTimeOut();
        owner->update();
    }

    void followPaintedRows(QRect const& painted)
    {
        int const first = layout->firstPreviewIndexInRowByY(painted.top());
        int const last = layout->lastPreviewIndexInRowByY(painted.bottom()) + 1;
        // Centres the window of loaded files on the painted rows. With first 40, last 52 and 40
        // files loaded, the offset is 20 + 26 - 20 = 26, so the window covers 26 to 65 around the
        // middle, 46. Near the top it can be negative: 0 + 6 - 20 = -14 for first 0 and last 12.
        int const offset = first / 2 + last / 2 - manager->loadedCount() / 2;
        manager->setOffset(offset);
        layout->setOffset(offset);
        if (manager->hasLoading())
            context->updateLoadingSpinner();
    }

    // Gives null for a sender that is not one of this panel's tiles, which both slots take as
    // nothing to do.
    MediaPreview* previewOf(QObject* sender) const
    {
        auto* const preview = qobject_cast<MediaPreview*>(sender);
        return preview && previews.contains(preview) ? preview : nullptr;
    }

    void previewClicked()
    {
        MediaPreview* const preview = previewOf(sender());
        if (!preview)
            return;
        QStringList const files = manager->currentFileList();
        QString const path = manager->mediaInfo(preview->getIndex()).path;
        // The dialog needs a position in the file list, so the tile's index is turned into a path
        // and the path is looked up. A tile without a file, or a path no longer in the list, gives
        // -1 and opens nothing.
        int const at = path.isEmpty() ? -1 : files.indexOf(path);
        if (at < 0)
            return;
        {
            // The inner block destroys the dialog before comebackCurrentContext is called.
            ui::dialogs::SharingDialog dialog(files, at);
            dialog.showDialog(-1);
        }
        ui::dialogs::comebackCurrentContext();
    }

    void deleteButtonClicked()
    {
        if (MediaPreview* const preview = previewOf(sender()))
            manager->removeFile(preview->getIndex());
    }

    FilePreviewPanel* const owner;
    SharedPreviewContext* const context;
    MediaManager* const manager;
    RingLayout* const layout;
    QVector<MediaPreview*> previews;
    QTimer refresh;
    SizeMode mode = SizeMode::SmallIcons;
};

FilePreviewPanel::FilePreviewPanel(SharedPreviewContext* context, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, context))
{}

FilePreviewPanel::~FilePreviewPanel() = default;

void FilePreviewPanel::setSizeMode(SizeMode mode)
{
    d->setSizeMode(mode);
}

SizeMode FilePreviewPanel::sizeMode() const
{
    return d->mode;
}

bool FilePreviewPanel::dropSourceFromHere(QObject const* source) const
{
    // Compares addresses only, so a null source or a foreign object is simply no match.
    for (MediaPreview* const preview : d->previews)
        if (preview == source)
            return true;
    return false;
}

QVector<MediaPreview*> FilePreviewPanel::previews() const
{
    return d->previews;
}

bool FilePreviewPanel::isRefreshing() const
{
    return d->refresh.isActive();
}

void FilePreviewPanel::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Painting is what moves the window: scrolling exposes new rows, and their paint sets the
    // offset, without a connection to the scroll bar.
    d->followPaintedRows(event->rect());
}

void FilePreviewPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
}

void FilePreviewPanel::showEvent(QShowEvent* event)
{
    // Qt marks a widget visible before it sends the show event, so the visibility check in
    // updateLayout passes and the timer can start.
    d->updateLayout();
    QWidget::showEvent(event);
}

} // namespace ui::tools::gallery

#include "moc_file_preview_panel.cpp"
