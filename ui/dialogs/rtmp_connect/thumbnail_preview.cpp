/*
 * Draws one picture scaled to fit, or shows a placeholder icon when there is none, and passes on
 * clicks on the delete button without removing the picture itself. setImage() stores the picture,
 * swaps the two child widgets and schedules a repaint; paintEvent() then draws it and replaces the
 * stored picture with a copy of the fitted size. From then on image() returns that copy, so an
 * owner that needs the original pixels has to keep them.
 */
#include "ui/dialogs/rtmp_connect/thumbnail_preview.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/svg_icon_widget.h"

#include <QGridLayout>
#include <QPainter>

namespace ui::dialogs::rtmp_connect {

ThumbnailPreview::ThumbnailPreview(QWidget* parent)
    : QWidget(parent), m_placeholder(new ui::controls::SvgIconWidget(QStringLiteral("source_menu/picture"), this)),
      m_delete(new ui::controls::IconedButton(QStringLiteral("common_delete"), this))
{
    m_placeholder->setObjectName(QStringLiteral("thumbnailPlaceholder"));
    m_delete->setObjectName(QStringLiteral("thumbnailDelete"));
    m_delete->setCursor(Qt::PointingHandCursor);
    m_delete->setFocusPolicy(Qt::NoFocus);
    connect(m_delete, &ui::controls::IconedButton::clicked, this, &ThumbnailPreview::deleteImageClicked);

    auto* const layout = new QGridLayout(this);
    layout->setContentsMargins(5_dpx, 5_dpy, 5_dpx, 5_dpy);
    layout->setSpacing(0);
    // Both children share one grid cell, so they overlap; setImage() keeps just one of them
    // visible.
    layout->addWidget(m_delete, 0, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(m_placeholder, 0, 0, Qt::AlignCenter);
    m_delete->hide();
}

ThumbnailPreview::~ThumbnailPreview() = default;

void ThumbnailPreview::setImage(QImage const& image)
{
    m_image = image;
    m_placeholder->setVisible(m_image.isNull());
    m_delete->setVisible(!m_image.isNull());
    update();
}

QImage ThumbnailPreview::image() const
{
    return m_image;
}

QRect ThumbnailPreview::calculateImageDrawRect(QRect const& rect) const
{
    if (m_image.isNull())
        return QRect();
    QSize const fitted = m_image.size().scaled(rect.size(), Qt::KeepAspectRatio);
    // QRect::right() is left + width - 1, hence the - 1 here. For 160x40 in a 162x40 rectangle at
    // 0,0: (0 + 161) / 2 - 159 / 2 = 80 - 79 = 1, one free pixel on either side.
    int const left = (rect.left() + rect.right()) / 2 - (fitted.width() - 1) / 2;
    int const top = (rect.top() + rect.bottom()) / 2 - (fitted.height() - 1) / 2;
    return QRect(QPoint(left, top), fitted);
}

void ThumbnailPreview::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (auto const theme = ui::common::currentTheme())
        painter.fillRect(rect(), theme->controls().normal(0));
    if (!m_image.isNull()) {
        // A very flat picture can round to nothing, 8192x1 in 162x40 giving 162x0; the stored
        // picture then stays unscaled.
        QSize const fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        // The full picture is needed only once: from then on the preview keeps the copy it shows. The fitted size
        // keeps the ratio already; fitting it again would round it off once more (400x100 into 162x40 gives 160x40)
        // and scale the copy anew at every paint.
        if (m_image.size() != fitted && !fitted.isEmpty())
            m_image = m_image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(calculateImageDrawRect(rect()), m_image);
    }
    painter.end();
    QWidget::paintEvent(event);
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_thumbnail_preview.cpp"
