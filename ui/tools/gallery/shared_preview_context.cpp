/*
 * Holds the measurements and pictures a panel's tiles draw with, so that a change of mode or a
 * step of the spinner is made once for all of them. Setting the mode picks one of two tables in
 * design points and scales it to pixels; badge rectangles and the whole tile's size are derived
 * from the results on each call. The spinner is repainted into the same pixmap object, so pointers
 * handed out earlier stay valid. No signal announces a change: whoever makes it has the tiles laid
 * out or repainted.
 */
#include "ui/tools/gallery/shared_preview_context.h"

#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/dpi.h"

#include <QColor>
#include <QPainter>
#include <QPen>

namespace ui::tools::gallery {

namespace {

using ui::helpers::considerDpiX;
using ui::helpers::considerDpiY;

// One size mode in design points.
struct PreviewSizes
{
    QSize thumbnail;
    int nameSpacing;
    QSize snapshotIcon;
    int snapshotRight;
    int snapshotBottom;
    QSize recordingIcon;
    int recordingRight;
    int recordingBottom;
    QPoint durationOffset;
    int durationFont;
    QSize albumIcon;
};

// Both tables stay unscaled because they are built during static initialisation, before there is
// an application whose screen could give a DPI; applySizes() scales them.
PreviewSizes const kSmallPreviewSizes{QSize(88, 60), 3,  QSize(18, 18), 5, 3, QSize(50, 16), 5, 4,
                                      QPoint(30, 7), 10, QSize(36, 36)};
PreviewSizes const kLargePreviewSizes{QSize(180, 122), 3,  QSize(24, 24), 5, 8, QSize(60, 22), 5, 6,
                                      QPoint(38, 11),  11, QSize(36, 36)};

QSize dpSize(QSize const& points)
{
    return QSize(considerDpiX(points.width()), considerDpiY(points.height()));
}

QColor const kSpinnerBackground(QStringLiteral("#e2e5e5"));
QColor const kSpinnerArc(QStringLiteral("#17C0FF"));

// 8,100 sixteenths of a degree (506.25 degrees) a second.
constexpr qint64 kSpinnerSixteenthsPerSecond = 8100;
constexpr qint64 kFullTurnSixteenths = 360 * 16;

} // namespace

class SharedPreviewContext::Impl
{
public:
    explicit Impl(MediaManager* manager)
        : manager(manager), snapshotIcon(QStringLiteral(":images/gallery/snapshot_type_icon")),
          recordingIcon(QStringLiteral(":images/gallery/recording_type_icon")),
          notMediaFileIcon(QStringLiteral(":images/different/delete_button")),
          noImage(QStringLiteral(":images/gallery/no_image.jpg"))
    {}

    void applySizes(PreviewSizes const& sizes)
    {
        thumbnailSize = dpSize(sizes.thumbnail);
        // The title is equally high in both modes, so it is not part of the tables.
        nameHeight = ui::common::types::DPIY(20);
        nameSpacing = considerDpiY(sizes.nameSpacing);
        snapshotIconSize = dpSize(sizes.snapshotIcon);
        snapshotRight = considerDpiX(sizes.snapshotRight);
        snapshotBottom = considerDpiY(sizes.snapshotBottom);
        recordingIconSize = dpSize(sizes.recordingIcon);
        recordingRight = considerDpiX(sizes.recordingRight);
        recordingBottom = considerDpiY(sizes.recordingBottom);
        durationOffset = QPoint(considerDpiX(sizes.durationOffset.x()), considerDpiY(sizes.durationOffset.y()));
        // In pixels of the screen's DPI like the badge it is written on, so that it fits the badge at any scale.
        durationFont = considerDpiY(sizes.durationFont);
        albumIconSize = dpSize(sizes.albumIcon);
    }

    // Measures from the thumbnail's bottom-right corner. Unscaled, the small snapshot badge starts
    // at 88 - 5 - 18 = 65 and 60 - 3 - 18 = 39, and the recording badge at 88 - 5 - 50 = 33 and 60
    // - 4 - 16 = 40.
    QRect badgeGeometry(QSize const& size, int right, int bottom) const
    {
        return QRect(thumbnailSize.width() - right - size.width(), thumbnailSize.height() - bottom - size.height(),
                     size.width(), size.height());
    }

    MediaManager* const manager;
    SizeMode mode = SizeMode::SmallIcons;
    QSize thumbnailSize;
    int nameHeight = 0;
    int nameSpacing = 0;
    ui::common::SvgIcon snapshotIcon;
    QSize snapshotIconSize;
    int snapshotRight = 0;
    int snapshotBottom = 0;
    ui::common::SvgIcon recordingIcon;
    QSize recordingIconSize;
    int recordingRight = 0;
    int recordingBottom = 0;
    QPoint durationOffset;
    int durationFont = 0;
    ui::common::SvgIcon notMediaFileIcon;
    QSize albumIconSize;
    // A null pixmap until the first updateLoadingSpinner().
    QPixmap loadingSpinner;
    QPixmap noImage;
};

SharedPreviewContext::SharedPreviewContext(MediaManager* manager) : d(std::make_unique<Impl>(manager))
{
    // Without this call the sizes would stay empty until somebody chose a mode.
    setSizeMode(SizeMode::SmallIcons);
}

SharedPreviewContext::~SharedPreviewContext() = default;

MediaManager* SharedPreviewContext::manager() const
{
    return d->manager;
}

// A mode other than LargeIcons takes the small table.
void SharedPreviewContext::setSizeMode(SizeMode mode)
{
    d->mode = mode;
    d->applySizes(mode == SizeMode::LargeIcons ? kLargePreviewSizes : kSmallPreviewSizes);
}

SizeMode SharedPreviewContext::sizeMode() const
{
    return d->mode;
}

QSize SharedPreviewContext::thumbnailSize() const
{
    return d->thumbnailSize;
}

QSize SharedPreviewContext::previewSize() const
{
    // Unscaled, a small tile is 88 wide and 60 + 3 + 20 = 83 high, a large one 180 wide and 122 +
    // 3 + 20 = 145 high.
    return QSize(d->thumbnailSize.width(), d->thumbnailSize.height() + d->nameSpacing + d->nameHeight);
}

int SharedPreviewContext::nameHeight() const
{
    return d->nameHeight;
}

int SharedPreviewContext::nameSpacing() const
{
    return d->nameSpacing;
}

// This pointer and those to the other icons and pictures are to the context's own members: callers
// must not delete them or use them after the context is gone.
ui::common::SvgIcon* SharedPreviewContext::snapshotTypeIcon() const
{
    return &d->snapshotIcon;
}

ui::common::SvgIcon* SharedPreviewContext::recordingTypeIcon() const
{
    return &d->recordingIcon;
}

ui::common::SvgIcon* SharedPreviewContext::notMediaFileIcon() const
{
    return &d->notMediaFileIcon;
}

QRect SharedPreviewContext::snapshotIconGeometry() const
{
    return d->badgeGeometry(d->snapshotIconSize, d->snapshotRight, d->snapshotBottom);
}

QRect SharedPreviewContext::recordingIconGeometry() const
{
    return d->badgeGeometry(d->recordingIconSize, d->recordingRight, d->recordingBottom);
}

QPoint SharedPreviewContext::durationCenter() const
{
    // For the small recording badge, unscaled: (33, 40) + (30, 7) = (63, 47).
    return recordingIconGeometry().topLeft() + d->durationOffset;
}

int SharedPreviewContext::durationFontPixelSize() const
{
    return d->durationFont;
}

QSize SharedPreviewContext::albumIconSize() const
{
    return d->albumIconSize;
}

QPixmap* SharedPreviewContext::loadingSpinner() const
{
    return &d->loadingSpinner;
}

QPixmap* SharedPreviewContext::noImage() const
{
    return &d->noImage;
}

int SharedPreviewContext::spinnerStartAngle(qint64 clockMs)
{
    // The product needs 64 bits: in 32 it would overflow after about 265 seconds on the clock.
    qint64 const turned = clockMs * kSpinnerSixteenthsPerSecond / 1000;
    qint64 const angle = turned % kFullTurnSixteenths;
    // The remainder keeps the sign of the clock: -100 ms gives -810, which becomes 4950.
    return static_cast<int>(angle < 0 ? angle + kFullTurnSixteenths : angle);
}

void SharedPreviewContext::updateLoadingSpinner()
{
    QPixmap picture(d->thumbnailSize);
    picture.fill(kSpinnerBackground);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::HighQualityAntialiasing);
    // One length serves both axes, so the ring stays round even where the horizontal and vertical
    // DPI differ.
    int const side = considerDpiX(30);
    QRect const area = picture.rect();
    // Centres the ring: in an 88 by 60 thumbnail with side 30, left is 43 - 14 = 29 and top is 29
    // - 14 = 15.
    QRect const square((area.left() + area.right()) / 2 - (side - 1) / 2,
                       (area.top() + area.bottom()) / 2 - (side - 1) / 2, side, side);
    QPen pen(Qt::white, ui::helpers::considerDpiY(3.0), Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    painter.setPen(pen);
    // The full white ring comes first and the coloured arc is drawn over part of it.
    painter.drawEllipse(square);
    pen.setColor(kSpinnerArc);
    painter.setPen(pen);
    // The span of 1800 sixteenths is 112.5 degrees. Qt counts positive angles counter-clockwise,
    // so a growing start turns the arc that way.
    painter.drawArc(square, spinnerStartAngle(animationNow()), 1800);
    // Painting ends before the assignment, so that the pixmap can be shared instead of copied in
    // full.
    painter.end();
    d->loadingSpinner = picture;
}

} // namespace ui::tools::gallery

#include "moc_shared_preview_context.cpp"
