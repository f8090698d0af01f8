/*
 * Stacks a picture, a type icon and a download state icon in a single grid cell of a click area
 * that fills the widget. The setters pass their values to these children, which hold the state,
 * and the getters mostly read it back from there. While the mouse is over the thumbnail the
 * picture alone is blurred, and the icons above it stay sharp. The children are all created up
 * front and then last as long as the widget.
 */
#include "ui/tools/virtual_background/backgrounds/download_item_thumbnail.h"

#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/base_button.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/tools/common/download_state_icon.h"

#include <QBrush>
#include <QGraphicsBlurEffect>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace ui::tools::virtual_background::backgrounds {

using ui::controls::BaseButton;
using ui::controls::SvgIconWidget;
using ui::tools::common::DownloadStateIcon;

// The picture alone, in rounded corners; it takes no clicks, so they reach the click area beneath.
class DownloadItemThumbnail::ThumbnailWidget : public QWidget
{
public:
    // No mouse handlers are overridden, so QWidget's defaults ignore a press and it goes on to the
    // parent, which is the click area.
    explicit ThumbnailWidget(QWidget* parent) : QWidget(parent) {}

    void setPixmap(QPixmap const& pixmap)
    {
        m_pixmap = pixmap;
        update();
    }

    QPixmap pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without a picture nothing is painted and the area stays see-through.
        if (m_pixmap.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The brush starts at the widget's top-left corner and does not scale: a larger picture is
        // cut off at the right and bottom, a smaller one is repeated.
        painter.setBrush(QBrush(m_pixmap));
        painter.drawRoundedRect(QRectF(contentsRect()), 6_dpx, 6_dpy);
    }

private:
    QPixmap m_pixmap;
};

class DownloadItemThumbnail::Impl
{
public:
    // The owner's d is not set yet while this runs, so the owner serves just as parent and signal
    // target here.
    explicit Impl(DownloadItemThumbnail* owner)
    {
        clickArea = new BaseButton(owner);
        clickArea->setObjectName(QStringLiteral("thumbnailClickArea"));
        clickArea->setCursor(Qt::PointingHandCursor);
        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(clickArea);
        connect(clickArea, &BaseButton::clicked, owner, &DownloadItemThumbnail::clicked);

        auto* const grid = new QGridLayout(clickArea);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        // Created before the icons, because among sibling widgets the later ones lie on top.
        picture = new ThumbnailWidget(clickArea);
        picture->setObjectName(QStringLiteral("thumbnailPicture"));
        grid->addWidget(picture, 0, 0);
        // The inset of 2 belongs to the mark alone: with its own layout the mark moves in from the
        // corner while the picture still fills the whole cell.
        auto* const corner = new QVBoxLayout();
        corner->setContentsMargins(2_dpx, 2_dpy, 0, 0);
        corner->setSpacing(0);
        // Over the picture the mark keeps the dark theme's light look in either theme.
        auto const* const manager = ui::common::themeManager();
        typeIcon = new SvgIconWidget(QString(), manager ? manager->vezmoraDarkTheme() : nullptr, clickArea);
        typeIcon->setObjectName(QStringLiteral("thumbnailTypeIcon"));
        // Hidden until setTypeIcon() gets a path that is not empty.
        typeIcon->hide();
        corner->addWidget(typeIcon);
        grid->addLayout(corner, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        stateIcon = new DownloadStateIcon(clickArea);
        stateIcon->setObjectName(QStringLiteral("thumbnailDownloadState"));
        // Placed without an alignment, so it may take the whole cell and not just a corner.
        grid->addWidget(stateIcon, 0, 0);
    }

    BaseButton* clickArea = nullptr;
    ThumbnailWidget* picture = nullptr;
    SvgIconWidget* typeIcon = nullptr;
    // Kept here so that typeIcon() can return what was set last.
    QString typeIconPath;
    DownloadStateIcon* stateIcon = nullptr;
};

DownloadItemThumbnail::DownloadItemThumbnail(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

DownloadItemThumbnail::~DownloadItemThumbnail() = default;

void DownloadItemThumbnail::setThumbnail(QPixmap const& pixmap)
{
    d->picture->setPixmap(pixmap);
}

QPixmap DownloadItemThumbnail::thumbnail() const
{
    return d->picture->pixmap();
}

void DownloadItemThumbnail::setDownloading(bool downloading)
{
    // The state icon is the one place where the flag and the progress are stored; the getters ask
    // it.
    d->stateIcon->setDownloading(downloading);
}

bool DownloadItemThumbnail::isDownloading() const
{
    return d->stateIcon->isDownloading();
}

void DownloadItemThumbnail::setProgress(double progress)
{
    d->stateIcon->setProgress(progress);
}

double DownloadItemThumbnail::progress() const
{
    return d->stateIcon->progress();
}

void DownloadItemThumbnail::setTypeIcon(QString const& path)
{
    d->typeIconPath = path;
    d->typeIcon->setPath(path);
    // An empty path hides the icon but keeps the widget for the next call.
    d->typeIcon->setVisible(!path.isEmpty());
}

QString DownloadItemThumbnail::typeIcon() const
{
    return d->typeIconPath;
}

bool DownloadItemThumbnail::isBlurred() const
{
    // There is no separate flag: the effect is put on and taken off by the mouse events, and its
    // presence is the answer.
    return d->picture->graphicsEffect() != nullptr;
}

void DownloadItemThumbnail::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    // An effect already in place is kept, so a repeated enter event does not replace it.
    if (d->picture->graphicsEffect())
        return;
    // Set on the picture and not on the click area, whose effect would blur the icons as well. The
    // picture takes ownership of it.
    auto* const blur = new QGraphicsBlurEffect(d->picture);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    d->picture->setGraphicsEffect(blur);
}

void DownloadItemThumbnail::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Setting none deletes the effect there was.
    d->picture->setGraphicsEffect(nullptr);
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_download_item_thumbnail.cpp"
