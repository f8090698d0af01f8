/*
 * Draws one gallery tile and turns the user's clicks, drags and edits on it into calls on the
 * media manager. A tile stacks a picture over an editable title, and both are handed the same file
 * index or album name. File tiles keep no record of their file: they ask the manager for it by
 * index whenever they paint, so they follow the current list. Album tiles hold a picture and an
 * icon that are refreshed when the manager's signals name their album. Sizes, shared icons and the
 * manager itself come from the preview context. Edits travel from the title through a signal to
 * the tile, which passes the rename on to the manager.
 */
#include "ui/tools/gallery/media_preview.h"

#include "ui/common/color_table.h"
#include "ui/common/new_item_notification/new_item_notification.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/text_renderers/plain_text_renderer.h"
#include "ui/controls/iconed_button.h"
#include "ui/fonts.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/animation/number.h"
#include "ui/helpers/dpi.h"
#include "ui/tools/gallery/media_manager.h"

#include <QApplication>
#include <QDrag>
#include <QFutureWatcher>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace ui::tools::gallery {

namespace {

using ui::helpers::considerDpiX;
using ui::helpers::considerDpiY;

QColor const kPlaceholderColour(QStringLiteral("#EDF6FA"));
QColor const kFrameNormal(QStringLiteral("#D0E2EA"));
QColor const kFrameActive(QStringLiteral("#17C0FF"));
QColor const kNewFileDot(QStringLiteral("#FF8600"));
constexpr int kFrameAnimationMs = 200;
constexpr int kHoverAnimationMs = 200;

// The picture cut to the thumbnail's proportions and scaled to its size.
QPixmap fittedPicture(QPixmap const& source, QSize const& target)
{
    // The crop already has the target's proportions, up to rounding, so scaling without regard to
    // the aspect ratio does not visibly stretch the picture.
    QRect const crop = MediaPreviewThumbnail::cropFor(source.size(), target);
    return source.copy(crop).scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString albumIconPath(bool empty, AlbumContextType kind)
{
    // Emptiness is tested first: an empty album gets the empty icon whatever kind it reports.
    if (empty)
        return QStringLiteral(":images/gallery/empty_album");
    switch (kind) {
    case AlbumContextType::Mixed:
        return QStringLiteral(":images/gallery/mix_album");
    case AlbumContextType::Recordings:
        return QStringLiteral(":images/gallery/recording_album");
    case AlbumContextType::Snapshots:
        return QStringLiteral(":images/gallery/snapshot_album");
    }
    // Reached for a value outside the enumerators; the switch has no default, so a compiler that
    // checks enum switches can point out a newly added kind.
    return QStringLiteral(":images/gallery/empty_album");
}

} // namespace

// State and painting of the picture half of a tile, for both files and albums. Being a QObject, it
// has its manager and animation connections cut when it is destroyed.
class MediaPreviewThumbnail::Impl : public QObject
{
public:
    Impl(MediaPreviewThumbnail* owner, SharedPreviewContext* context, QString const& albumName, AlbumAccessType access,
         bool isAlbum)
        : owner(owner), context(context), albumName(albumName), access(access), isAlbum(isAlbum),
          deleteSize(considerDpiX(18), considerDpiY(18)), frameColour(QColor())
    {
        colours.setStateColors(0, kFrameNormal, kFrameActive, kFrameActive, kFrameNormal);
        frameColour.setColor(colours.normal(0));
        frameColour.transToColor(colours.normal(0), kFrameAnimationMs);
        connect(&frameColour, &ui::helpers::animation::Color::changed, owner, [owner] { owner->update(); });
        owner->setCursor(Qt::PointingHandCursor);
        connect(&hoverProgress, &ui::helpers::animation::Number::valueChanged, this,
                &Impl::updateGeometryOfDeleteButton);

        // A file tile stops here: it gets a delete button in every case and connects to no manager
        // signal, because its record is read again at each paint.
        if (!isAlbum) {
            durationRenderer.setColor(Qt::white);
            owner->setFocusPolicy(Qt::NoFocus);
            createDeleteButton();
            return;
        }
        // Other albums keep a null deleteButton, which is why every use of the pointer tests it
        // first.
        if (access == AlbumAccessType::UserAlbum)
            createDeleteButton();
        MediaManager* const manager = context->manager();
        albumIsEmpty = manager->albumIsEmpty(albumName);
        contentKind = manager->contextTypeOfAlbum(albumName);
        // The three signals carry an album name and reach every album tile; refreshAlbumPreview
        // drops those that concern another album.
        connect(manager, &MediaManager::filesAdded, this, &Impl::refreshAlbumPreview);
        connect(manager, &MediaManager::fileRemoved, this, &Impl::refreshAlbumPreview);
        connect(manager, &MediaManager::fileNotified, this, &Impl::refreshAlbumPreview);
    }

    ~Impl() override
    {
        // The watcher is cut off from this object first, so that a load finishing late calls
        // nothing here, and is then left to the event loop to delete.
        if (watcher) {
            watcher->disconnect(this);
            watcher.release()->deleteLater();
        }
    }

    void createDeleteButton()
    {
        // The owner widget is the button's Qt parent and deletes it, so the plain pointer held
        // here must not be deleted.
        deleteButton = new ui::controls::IconedButton(QStringLiteral(":images/different/delete_button"), owner);
        deleteButton->setFocusPolicy(Qt::NoFocus);
        deleteButton->setSVGIconAnimation(ui::common::SVGIconAnimationType::CrossFade);
        connect(deleteButton, &ui::controls::BaseButton::clicked, owner, &MediaPreviewThumbnail::deleteButtonClicked);
        updateGeometryOfDeleteButton();
    }

    void updateGeometryOfDeleteButton()
    {
        if (!deleteButton)
            return;
        // Hover progress slides the button in from the right edge. With a tile 120 wide and a
        // button 18 wide, progress 0 puts it at x = 120, fully outside and clipped, 0.5 at 111,
        // and 1 at 102, flush with the edge.
        int const x = owner->width() - static_cast<int>(deleteSize.width() * hoverProgress.currentValue());
        deleteButton->setGeometry(x, 0, deleteSize.width(), deleteSize.height());
    }

    void refreshAlbumPreview(QString const& name)
    {
        if (name != albumName)
            return;
        // An album that has become empty drops its picture at once; otherwise the picture is asked
        // for again, since the album's last file may have changed.
        albumIsEmpty = context->manager()->albumIsEmpty(albumName);
        if (albumIsEmpty)
            cache = QPixmap();
        else
            loadAlbumImage();
        owner->update();
        // update() merely schedules a paint, so an icon dropped after it is already gone when the
        // paint runs, and paintAlbum then builds one for the new kind.
        AlbumContextType const kind = context->manager()->contextTypeOfAlbum(albumName);
        if (kind != contentKind) {
            albumIcon.reset();
            contentKind = kind;
        }
    }

    void loadAlbumImage()
    {
        // Cleared before the request, so that an album without a picture is not asked again at
        // every paint; hideEvent sets it again.
        albumImageStale = false;
        QFuture<QPixmap> const future = context->manager()->thumbnailOfAlbum(albumName);
        // A cancelled future means the album has no file. The cache is left as it is.
        if (future.isCanceled())
            return;
        if (!watcher) {
            // Made on the first request and reused afterwards. The queued connection means
            // thumbnailReady runs from the event loop, not from inside this call.
            watcher = std::make_unique<QFutureWatcher<QPixmap>>();
            connect(watcher.get(), &QFutureWatcher<QPixmap>::finished, this, &Impl::thumbnailReady,
                    Qt::QueuedConnection);
        }
        if (watcher->future() != future)
            watcher->setFuture(future);
        // A picture that is already there is taken now, so the paint that called this can show it
        // without a placeholder first. result() would block on an unfinished future, and the count
        // keeps it from being read when there is nothing in it.
        if (future.isFinished() && future.resultCount() > 0)
            cache = future.result();
    }

    void thumbnailReady()
    {
        // The queued call can arrive after the watcher was given another future, so its state is
        // checked again before result(), which would otherwise wait for the new load.
        if (!watcher || watcher->isCanceled() || !watcher->isFinished() || watcher->future().resultCount() == 0)
            return;
        cache = watcher->result();
        owner->update();
    }

    // Paints the file's picture according to its load state, then the badges over it. Each state
    // except Empty reaches the badges, so a tile that is loading or has failed still shows its
    // type.
    void paintFile(QPainter& painter, QRectF const& whole, QPainterPath const& imageArea)
    {
        MediaInfo const info = context->manager()->mediaInfo(index);
        QSize const size = context->thumbnailSize();
        switch (info.state) {
        case MediaInfo::State::Empty:
            return;
        case MediaInfo::State::Loaded: {
            painter.fillRect(whole, kPlaceholderColour);
            // Clamped at zero because a load time ahead of the clock would give a negative
            // opacity. Opacity grows evenly with time: 0 on arrival, 0.5 at half of
            // kThumbnailFadeMs, and from the full time on no fade is set up.
            qint64 const elapsed = std::max<qint64>(0, animationNow() - info.loadTime);
            bool const fading = elapsed < kThumbnailFadeMs;
            if (fading) {
                painter.save();
                painter.fillPath(imageArea, kPlaceholderColour);
                painter.setOpacity(static_cast<double>(elapsed) / kThumbnailFadeMs);
            }
            // Smooth scaling is too costly for every frame of a fade, so the fitted copy is kept
            // and rebuilt when the load time or the thumbnail size differs, or when hideEvent has
            // dropped it.
            if (cacheStamp != info.loadTime || cache.size() != size || cache.isNull()) {
                cache = fittedPicture(info.thumbnail, size);
                cacheStamp = info.loadTime;
            }
            // A pixmap brush repeats from the widget's origin, so the cache has to be exactly the
            // thumbnail's size to fill the area once. Filling a path with it also gives the
            // picture its rounded corners.
            painter.fillPath(imageArea, QBrush(cache));
            // Brings back full opacity before the badges and the frame are drawn, so they do not
            // fade along with the picture.
            if (fading)
                painter.restore();
            break;
        }
        case MediaInfo::State::Loading:
            if (!context->loadingSpinner()->isNull())
                painter.fillPath(imageArea, QBrush(*context->loadingSpinner()));
            else
                painter.fillPath(imageArea, kPlaceholderColour);
            break;
        case MediaInfo::State::NotLoaded:
        case MediaInfo::State::Failed:
            // The plain colour goes down first: it shows through transparent parts of the "no
            // image" picture and stands alone when that picture is null.
            painter.fillPath(imageArea, kPlaceholderColour);
            if (!context->noImage()->isNull())
                painter.fillPath(imageArea, QBrush(*context->noImage()));
            break;
        }
        paintBadges(painter, info, size);
    }

    void paintBadges(QPainter& painter, MediaInfo const& info, QSize const& size)
    {
        // A file that can have no thumbnail gets the icon for other files in the middle, and no
        // type badge. For a width of 100 and an icon of 20 the left edge is 99 / 2 - 19 / 2 = 49 -
        // 9 = 40, leaving 40 on either side.
        if (!info.hasThumbnail) {
            ui::common::SvgIcon* const icon = context->notMediaFileIcon();
            QSize const iconSize = icon->recomendedSize();
            icon->draw(&painter, QRect((size.width() - 1) / 2 - (iconSize.width() - 1) / 2,
                                       (size.height() - 1) / 2 - (iconSize.height() - 1) / 2, iconSize.width(),
                                       iconSize.height()));
            return;
        }
        if (info.type == MediaInfo::Type::Recording) {
            context->recordingTypeIcon()->draw(&painter, context->recordingIconGeometry());
            // Font and text are set before measuring, because the rectangle that centres the text
            // on the context's point is built from the measured size.
            durationRenderer.setFont(ui::fonts::regularPx(context->durationFontPixelSize()));
            durationRenderer.setText(MediaPreviewThumbnail::durationText(info.duration));
            QSize const bounds = durationRenderer.boundingSize(-1);
            QPoint const centre = context->durationCenter();
            durationRenderer.render(&painter, QRect(centre.x() - bounds.width() / 2, centre.y() - bounds.height() / 2,
                                                    bounds.width(), bounds.height()));
        } else if (info.type == MediaInfo::Type::Snapshot) {
            context->snapshotTypeIcon()->draw(&painter, context->snapshotIconGeometry());
        }
    }

    void paintAlbum(QPainter& painter, QPainterPath const& imageArea)
    {
        // The picture is loaded at the first paint rather than in the constructor, so a tile that
        // is never shown asks for none. The same path reloads it after the tile was hidden.
        if (albumImageStale)
            loadAlbumImage();
        QSize const size = context->thumbnailSize();
        if (!albumIsEmpty && !cache.isNull()) {
            // The manager's picture comes in its own size. The first paint replaces it with the
            // fitted copy, and later paints find the size matching and skip the work.
            if (cache.size() != size)
                cache = fittedPicture(cache, size);
            painter.fillPath(imageArea, QBrush(cache));
        } else {
            painter.fillPath(imageArea, kPlaceholderColour);
        }
        // Built on demand from the album's emptiness and kind at this moment. It is drawn over the
        // picture, not instead of it.
        if (!albumIcon) {
            albumIcon = std::make_unique<ui::common::SvgIcon>(albumIconPath(albumIsEmpty, contentKind));
            connect(albumIcon.get(), &ui::common::SvgIcon::repaintNeeded, owner, [this] { owner->update(); });
        }
        QSize const iconSize = context->albumIconSize();
        albumIcon->draw(&painter,
                        QRect(size.width() / 2 - (iconSize.width() - 1) / 2,
                              size.height() / 2 - (iconSize.height() - 1) / 2, iconSize.width(), iconSize.height()));
    }

    // What a drag carries; empty when nothing is to be dragged.
    QString fileToDrag() const
    {
        MediaManager* const manager = context->manager();
        if (isAlbum)
            return manager->lastMediaFileOfAlbum(albumName);
        MediaInfo const info = manager->mediaInfo(index);
        // A file is dragged once its thumbnail is in; while it is loading, has failed or is not a
        // media file, the path is empty and mouseMoveEvent starts nothing.
        return info.state == MediaInfo::State::Loaded && info.hasThumbnail ? info.path : QString();
    }

    MediaPreviewThumbnail* const owner;
    SharedPreviewContext* const context;
    // The key for the manager's lookups and for filtering its signals; empty for a file tile.
    QString albumName;
    AlbumAccessType const access;
    bool const isAlbum;
    int index = 0;
    QSize const deleteSize;
    ui::common::PlainTextRenderer durationRenderer;
    ui::controls::IconedButton* deleteButton = nullptr;
    ui::helpers::animation::Number hoverProgress{0.0};
    // The picture as last prepared: for a file its fitted thumbnail, for an album the manager's
    // picture until the first paint fits it. It also serves as the image under the pointer during
    // a drag.
    QPixmap cache;
    // The load time of the thumbnail the cache was made from. Album tiles do not use it.
    qint64 cacheStamp = 0;
    std::unique_ptr<ui::common::SvgIcon> albumIcon;
    // The kind last read from the manager, kept so that refreshAlbumPreview can tell when it
    // changes.
    AlbumContextType contentKind = AlbumContextType::Mixed;
    std::unique_ptr<QFutureWatcher<QPixmap>> watcher;
    // In widget coordinates; both the start of the drag distance and the drag's hot spot.
    QPoint pressPosition;
    ui::common::ColorTable colours;
    ui::helpers::animation::Color frameColour;
    bool albumIsEmpty = true;
    // True from a press on the picture until a drag starts, so that one press gives at most one
    // drag.
    bool dragArmed = false;
    bool hovered = false;
    // True while the album's picture has yet to be asked for: before the first paint and after
    // each hide.
    bool albumImageStale = true;
};

MediaPreviewThumbnail::MediaPreviewThumbnail(SharedPreviewContext* context, QWidget* parent)
    : BaseButton(parent), d(std::make_unique<Impl>(this, context, QString(), AlbumAccessType::MediaFile, false))
{}

MediaPreviewThumbnail::MediaPreviewThumbnail(SharedPreviewContext* context, QString const& albumName,
                                             AlbumAccessType access, QWidget* parent)
    : BaseButton(parent), d(std::make_unique<Impl>(this, context, albumName, access, true))
{}

// Defined here, where Impl is complete; unique_ptr could not delete it from the header, which
// merely declares it.
MediaPreviewThumbnail::~MediaPreviewThumbnail() = default;

// There is no early return for an unchanged index, because the list may have changed under it.
// Calling this again with the same index brings the delete button's visibility up to date.
void MediaPreviewThumbnail::setIndex(int index)
{
    d->index = index;
    if (!d->isAlbum && d->deleteButton)
        d->deleteButton->setVisible(d->context->manager()->mediaInfo(index).type != MediaInfo::Type::None);
}

int MediaPreviewThumbnail::getIndex() const
{
    return d->index;
}

bool MediaPreviewThumbnail::isAlbum() const
{
    return d->isAlbum;
}

QString MediaPreviewThumbnail::albumName() const
{
    return d->albumName;
}

void MediaPreviewThumbnail::setAlbumName(QString const& name)
{
    // Once the name is set, refreshAlbumPreview reacts to signals with the new name and ignores
    // the old one. The cached picture stays until the next refresh or hide, which suits a rename,
    // where the files are the same.
    if (name == d->albumName)
        return;
    d->albumName = name;
    d->albumIsEmpty = d->context->manager()->albumIsEmpty(name);
    d->contentKind = d->context->manager()->contextTypeOfAlbum(name);
    update();
}

QSize MediaPreviewThumbnail::sizeHint() const
{
    return d->context->thumbnailSize();
}

QSize MediaPreviewThumbnail::minimumSizeHint() const
{
    return d->context->thumbnailSize();
}

QString MediaPreviewThumbnail::fileToDrag() const
{
    return d->fileToDrag();
}

QString MediaPreviewThumbnail::durationText(qint64 seconds)
{
    // Negative lengths read as 00:00. 75 seconds give 01:15, and 3725 give 62:05, since minutes
    // are not carried over into hours.
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QRect MediaPreviewThumbnail::cropFor(QSize const& source, QSize const& target)
{
    QRect const whole(QPoint(0, 0), source);
    // An empty picture or target would lead to a division by zero below, so the source's whole
    // rectangle is returned as it is.
    if (source.width() <= 0 || source.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return whole;
    // The picture's width once scaled to the target's height. If it covers the target, the sides
    // are cut: 200x100 into 100x100 gives 200, so the crop is 100 wide, at x = 199 / 2 - 99 / 2 =
    // 99 - 49 = 50.
    int const fittedWidth = target.height() * source.width() / source.height();
    QSize crop;
    if (fittedWidth >= target.width()) {
        // Kept at one pixel or more, since integer division can reach 0: for 1000x1 into 10x20 the
        // fitted width is 20000, and 1000 * 10 / 20000 is 0.
        crop = QSize(std::max(1, source.width() * target.width() / fittedWidth), source.height());
    } else {
        // The picture is too narrow, so top and bottom are cut. For 100x200 into 100x50 the scaled
        // height is 200 and the crop height 50 * 200 / 200 = 50, starting at y = 199 / 2 - 49 / 2
        // = 99 - 24 = 75.
        int const scaledHeight = source.height() * target.width() / source.width();
        crop = QSize(source.width(), std::max(1, target.height() * source.height() / std::max(1, scaledHeight)));
    }
    return QRect((whole.left() + whole.right()) / 2 - (crop.width() - 1) / 2,
                 (whole.top() + whole.bottom()) / 2 - (crop.height() - 1) / 2, crop.width(), crop.height());
}

void MediaPreviewThumbnail::mousePressEvent(QMouseEvent* event)
{
    BaseButton::mousePressEvent(event);
    QPoint const position(qRound(event->localPos().x()), qRound(event->localPos().y()));
    QSize const size = d->context->thumbnailSize();
    // The widget may be larger than the picture; a press outside the picture does not arm a drag.
    d->dragArmed = position.x() <= size.width() && position.y() <= size.height();
    d->pressPosition = position;
}

void MediaPreviewThumbnail::mouseMoveEvent(QMouseEvent* event)
{
    BaseButton::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton) || !d->dragArmed)
        return;
    // Small movements during a click stay below the platform's drag distance and do not turn it
    // into a drag.
    if ((event->pos() - d->pressPosition).manhattanLength() <= QApplication::startDragDistance())
        return;
    QString const path = d->fileToDrag();
    // The press stays armed here, so a thumbnail that arrives while the button is still held can
    // be dragged with a further move.
    if (path.isEmpty())
        return;
    // Disarmed before exec(), which runs its own event loop, so that no later move of the same
    // press starts a second drag.
    d->dragArmed = false;
    auto* const data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    // The drag's source is the whole tile when there is one. This is the object a drop target gets
    // from the drop event, and the object name set on it tells the target where the drag came
    // from.
    QWidget* const source = parentWidget() ? parentWidget() : this;
    source->setObjectName(QStringLiteral("media_preview"));
    auto* const drag = new QDrag(source);
    drag->setMimeData(data);
    if (!d->cache.isNull())
        drag->setPixmap(d->cache);
    // The drag image is the picture at its size on screen, so using the press position as hot spot
    // keeps the grabbed point under the pointer.
    drag->setHotSpot(d->pressPosition);
    // The drag takes over the mouse, including the release that would end the press, so the
    // pressed state is ended by hand first.
    unpressButton();
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void MediaPreviewThumbnail::enterEvent(QEvent* event)
{
    BaseButton::enterEvent(event);
    // Moving the pointer over a file counts as having seen it and clears its new-file mark in the
    // manager.
    if (!d->isAlbum)
        d->context->manager()->removeFileFromNotifies(d->index);
    // The flag keeps a repeated enter event from starting the slide again; leaveEvent plays the
    // reverse under the matching condition.
    if (d->deleteButton && !d->hovered) {
        d->hovered = true;
        d->hoverProgress.transToValue(1.0, kHoverAnimationMs);
    }
}

void MediaPreviewThumbnail::leaveEvent(QEvent* event)
{
    BaseButton::leaveEvent(event);
    if (d->hovered && d->deleteButton) {
        d->hovered = false;
        d->hoverProgress.transToValue(0.0, kHoverAnimationMs);
    }
}

void MediaPreviewThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSize const size = d->context->thumbnailSize();
    QRectF const whole(0, 0, size.width(), size.height());
    double const inset = considerDpiX(1.0);
    QRectF const inner = whole.adjusted(inset, considerDpiY(1.0), -inset, -considerDpiY(1.0));
    double const radiusX = considerDpiX(4.0);
    double const radiusY = considerDpiY(4.0);
    QPainterPath imageArea;
    imageArea.addRoundedRect(inner, radiusX, radiusY, Qt::AbsoluteSize);

    if (d->isAlbum) {
        d->paintAlbum(painter, imageArea);
    } else {
        // Returning before the frame leaves the widget blank when the index names no file in the
        // window.
        if (d->context->manager()->mediaInfo(d->index).state == MediaInfo::State::Empty)
            return;
        d->paintFile(painter, whole, imageArea);
    }

    // Under the odd-even rule the area inside both rounded rectangles is left out, so the fill
    // covers just the ring between them. The inner one is also the outline of the image area, so
    // picture and frame meet without a gap.
    QPainterPath frame;
    frame.setFillRule(Qt::OddEvenFill);
    frame.addRoundedRect(whole, radiusX, radiusY, Qt::AbsoluteSize);
    frame.addRoundedRect(inner, radiusX, radiusY, Qt::AbsoluteSize);
    painter.fillPath(frame, d->frameColour.currentColor());
}

void MediaPreviewThumbnail::resizeEvent(QResizeEvent* event)
{
    BaseButton::resizeEvent(event);
    d->updateGeometryOfDeleteButton();
}

void MediaPreviewThumbnail::hideEvent(QHideEvent* event)
{
    BaseButton::hideEvent(event);
    // Hidden tiles hold no pixmap of their own. The next paint of a file rebuilds it from the
    // manager's record, and that of an album asks for it again through the stale flag.
    d->cache = QPixmap();
    d->cacheStamp = 0;
    d->albumImageStale = true;
}

void MediaPreviewThumbnail::onStateChanged(ui::common::State const& state)
{
    BaseButton::onStateChanged(state);
    // The icon does not exist until the first paint, while state changes can come earlier.
    if (d->isAlbum && d->albumIcon)
        d->albumIcon->transToState(state);
    d->frameColour.transToColor(d->colours.color(state), kFrameAnimationMs);
}

// State of the title half. It keeps the last accepted name, so that a refused edit can be undone,
// and the notification badge of an album title.
class MediaPreviewTitle::Impl : public QObject
{
public:
    Impl(MediaPreviewTitle* owner, SharedPreviewContext* context, QString const& albumName, AlbumAccessType access)
        : owner(owner), context(context), access(access), isAlbum(access != AlbumAccessType::MediaFile),
          dotRadiusX(considerDpiY(3.0)), dotRadiusY(considerDpiY(3.0))
    {
        MediaManager* const manager = context->manager();
        if (isAlbum) {
            // Set before the first refreshAlbumNotification below, which compares the name it is
            // given with this one and would otherwise ignore the call.
            acceptedText = albumName;
            owner->setReadonly(access == AlbumAccessType::SystemAlbum);
            badge = std::make_unique<ui::common::NewItemNotification>();
            connect(badge.get(), &ui::common::NewItemNotification::repaintNeeded, this,
                    &Impl::onNotificationRepaintNeeded);
            connect(manager, &MediaManager::filesAdded, this, &Impl::refreshAlbumNotification);
            connect(manager, &MediaManager::fileRemoved, this, &Impl::refreshAlbumNotification);
            connect(manager, &MediaManager::fileNotified, this, &Impl::refreshAlbumNotification);
            refreshAlbumNotification(albumName);
        } else {
            setLeftMargin(static_cast<int>(dotRadiusX));
            // Each of these can put another file at the same index, so the name is read again. The
            // slot takes no arguments, and the album names some of the signals carry are dropped.
            connect(manager, &MediaManager::filesAdded, this, &Impl::createFileTitle);
            connect(manager, &MediaManager::fileRemoved, this, &Impl::createFileTitle);
            connect(manager, &MediaManager::currentAlbumChanged, this, &Impl::createFileTitle);
            createFileTitle();
        }
        connect(owner, &ui::controls::TitleLineEdit::titleTextChanged, this, &Impl::onTitleTextChanged);
        owner->setText(acceptedText);
    }

    QMargins layoutMargins() const
    {
        return owner->layout() ? owner->layout()->contentsMargins() : owner->contentsMargins();
    }

    void setLeftMargin(int left)
    {
        if (QLayout* const layout = owner->layout()) {
            QMargins margins = layout->contentsMargins();
            margins.setLeft(left);
            layout->setContentsMargins(margins);
        }
    }

    void createFileTitle()
    {
        MediaInfo const info = context->manager()->mediaInfo(index);
        // The text is replaced only if the name really differs, so a list change that leaves this
        // file in place does not disturb an edit in progress. An index without a file keeps the
        // previous text.
        if (info.state != MediaInfo::State::Empty && info.name != acceptedText) {
            acceptedText = info.name;
            owner->setText(acceptedText);
        }
    }

    void onTitleTextChanged(QString const& text)
    {
        MediaManager* const manager = context->manager();
        if (!isAlbum) {
            if (manager->mediaInfo(index).state == MediaInfo::State::Empty)
                return;
            // Recorded before the signal goes out, so that a createFileTitle caused by the rename
            // finds the name already in place.
            acceptedText = text;
            emit owner->fileTitleTextChanged(text);
            return;
        }
        // An unchanged, taken or invalid name puts the accepted one back, and no signal leaves the
        // title.
        if (text == acceptedText || manager->isAlbumExist(text) || !manager->isAlbumNameValid(text)) {
            owner->setText(acceptedText);
            return;
        }
        acceptedText = text;
        emit owner->albumTitleTextChanged(text);
    }

    void onNotificationRepaintNeeded()
    {
        // The left margin makes room for the badge, and goes back to 0 when the badge has no text
        // so that the name moves to the edge.
        setLeftMargin(badge && !badge->notificationText().isEmpty() ? badge->size().width() : 0);
        owner->update();
    }

    void refreshAlbumNotification(QString const& name)
    {
        if (!badge || name != acceptedText)
            return;
        int const count = context->manager()->albumCountNotifies(name);
        // A count of 3 shows "3"; zero gives an empty text, which the margin and paintEvent both
        // treat as no badge.
        badge->setNotificationText(count > 0 ? QString::number(count) : QString());
        onNotificationRepaintNeeded();
    }

    MediaPreviewTitle* const owner;
    SharedPreviewContext* const context;
    AlbumAccessType const access;
    bool const isAlbum;
    double const dotRadiusX;
    double const dotRadiusY;
    int index = 0;
    std::unique_ptr<ui::common::NewItemNotification> badge;
    // The last name shown with the manager's agreement or sent on as a rename. For an album title
    // it is also the name that signals are matched against.
    QString acceptedText;
};

MediaPreviewTitle::MediaPreviewTitle(SharedPreviewContext* context, QWidget* parent)
    : TitleLineEdit(parent), d(std::make_unique<Impl>(this, context, QString(), AlbumAccessType::MediaFile))
{}

MediaPreviewTitle::MediaPreviewTitle(SharedPreviewContext* context, QString const& albumName, AlbumAccessType access,
                                     QWidget* parent)
    : TitleLineEdit(parent), d(std::make_unique<Impl>(this, context, albumName, access))
{}

MediaPreviewTitle::~MediaPreviewTitle() = default;

void MediaPreviewTitle::setIndex(int index)
{
    // Unlike the thumbnail, the title can skip an unchanged index, because createFileTitle is also
    // run by the manager's list signals.
    if (index == d->index)
        return;
    d->index = index;
    if (!d->isAlbum)
        d->createFileTitle();
    update();
}

int MediaPreviewTitle::getIndex() const
{
    return d->index;
}

void MediaPreviewTitle::paintEvent(QPaintEvent* event)
{
    // The base paints the text first; the badge or the dot then goes over the space at its left.
    TitleLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QMargins const margins = d->layoutMargins();
    if (d->isAlbum) {
        if (d->badge && !d->badge->notificationText().isEmpty())
            d->badge->draw(&painter, QRect(QPoint(0, (margins.top() + margins.bottom()) / 2), d->badge->size()));
        return;
    }
    MediaInfo const info = d->context->manager()->mediaInfo(d->index);
    // The mark is read at each paint, so the dot goes away with the first repaint after the
    // manager has cleared it.
    if (info.state == MediaInfo::State::Empty || !info.isNew)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kNewFileDot);
    painter.drawEllipse(QPointF(d->dotRadiusX, (height() - margins.top() - margins.bottom()) * 0.5), d->dotRadiusX,
                        d->dotRadiusY);
}

// Joins the two halves: lays them out, forwards the thumbnail's clicks as the tile's own, and
// sends renames to the manager. Both widgets are children of the tile, which deletes them.
class MediaPreview::Impl : public QObject
{
public:
    Impl(MediaPreview* owner, SharedPreviewContext* context, MediaPreviewThumbnail* thumbnail, MediaPreviewTitle* title)
        : owner(owner), context(context), thumbnail(thumbnail), title(title)
    {
        connect(thumbnail, &MediaPreviewThumbnail::deleteButtonClicked, owner, &MediaPreview::deleteButtonClicked);
        connect(thumbnail, &ui::controls::BaseButton::clicked, owner, &ui::controls::BaseButton::clicked);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(context->nameSpacing());
        layout->addWidget(thumbnail);
        layout->addWidget(title);
        title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        title->setFixedHeight(context->nameHeight());
        if (thumbnail->isAlbum()) {
            connect(title, &MediaPreviewTitle::albumTitleTextChanged, this, [this](QString const& text) {
                // The thumbnail still has the old name at this point, while the title has already
                // accepted the new one, so the old name has to come from the thumbnail. The
                // explicit this-> reaches the members rather than the constructor parameters of
                // the same names, which are not captured.
                this->context->manager()->renameAlbum(this->thumbnail->albumName(), text);
            });
        } else {
            connect(title, &MediaPreviewTitle::fileTitleTextChanged, this,
                    [this](QString const& text) { this->context->manager()->renameMediaFile(index, text); });
        }
    }

    MediaPreview* const owner;
    SharedPreviewContext* const context;
    MediaPreviewThumbnail* const thumbnail;
    MediaPreviewTitle* const title;
    int index = 0;
};

MediaPreview::MediaPreview(SharedPreviewContext* context, QWidget* parent)
    : BaseButton(parent), d(std::make_unique<Impl>(this, context, new MediaPreviewThumbnail(context, this),
                                                   new MediaPreviewTitle(context, this)))
{}

MediaPreview::MediaPreview(SharedPreviewContext* context, QString const& albumName, AlbumAccessType access,
                           QWidget* parent)
    : BaseButton(parent),
      d(std::make_unique<Impl>(this, context, new MediaPreviewThumbnail(context, albumName, access, this),
                               new MediaPreviewTitle(context, albumName, access, this)))
{}

MediaPreview::~MediaPreview() = default;

void MediaPreview::setIndex(int index)
{
    // Call this again after the list changes even if the index is the same: visibility and the
    // delete button are worked out anew each time. Hiding the tile also hides the thumbnail, which
    // then drops its cached picture. An album tile's visibility is left alone.
    d->index = index;
    d->thumbnail->setIndex(index);
    d->title->setIndex(index);
    if (!d->thumbnail->isAlbum())
        setVisible(d->context->manager()->mediaInfo(index).type != MediaInfo::Type::None);
}

int MediaPreview::getIndex() const
{
    return d->index;
}

QString MediaPreview::albumName() const
{
    return d->thumbnail->albumName();
}

void MediaPreview::setAlbumName(QString const& name)
{
    // The title is not touched: after an edit made in it, it already shows the new name, and the
    // thumbnail alone still has the old one.
    d->thumbnail->setAlbumName(name);
}

bool MediaPreview::isAlbum() const
{
    return d->thumbnail->isAlbum();
}

MediaPreviewThumbnail* MediaPreview::thumbnail() const
{
    return d->thumbnail;
}

MediaPreviewTitle* MediaPreview::title() const
{
    return d->title;
}

QSize MediaPreview::sizeHint() const
{
    // Taken from the context rather than from the layout, so all tiles of one context ask for the
    // same size whatever their titles hold.
    return d->context->previewSize();
}

QSize MediaPreview::minimumSizeHint() const
{
    return d->context->previewSize();
}

} // namespace ui::tools::gallery

#include "moc_media_preview.cpp"
