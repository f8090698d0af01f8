#include "ui/controls/dark_tooltip_icon.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/popup.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::controls {

namespace {

// The popup's content: the paragraphs at a fixed width, as tall as their wrapped text needs.
class DarkTooltipContent : public QWidget
{
public:
    explicit DarkTooltipContent(QVector<DarkTooltipItem> const& items)
    {
        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(ui::common::types::DPIX(20), ui::common::types::DPIY(14),
                                   ui::common::types::DPIX(16), ui::common::types::DPIY(14));
        layout->setSpacing(ui::common::types::DPIY(14));
        for (DarkTooltipItem const& item : items) {
            auto* const paragraph = new QVBoxLayout;
            paragraph->setContentsMargins(0, 0, 0, 0);
            paragraph->setSpacing(paragraphSpacing);

            auto* const title = new PlainText(this);
            title->setTextColor(titleColor);
            title->setFont(ui::fonts::mediumPx(fontPixelSize));
            title->setText(item.title);

            auto* const description = new PlainText(this);
            description->setTextColor(descriptionColor);
            QFont font = ui::fonts::regular(ui::common::types::DPIY(12));
            font.setPixelSize(fontPixelSize);
            description->setFont(font);
            description->setAlignment(Qt::AlignLeft);
            description->setWordWrap(true);
            // The label asks for its whole line as its minimum width, so a layout alone never makes it wrap: it
            // is given the content's inner width to wrap at.
            description->setFixedWidth(width - layout->contentsMargins().left() - layout->contentsMargins().right());
            description->setText(item.description);

            paragraph->addWidget(title);
            paragraph->addWidget(description);
            layout->addLayout(paragraph);
        }
    }

    QSize sizeHint() const override { return QSize(width, heightForWidth(width)); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int w) const override
    {
        // Without paragraphs the layout has no height for a width of its own: the margins are all there is.
        if (layout()->hasHeightForWidth())
            return layout()->totalHeightForWidth(w);
        return layout()->totalSizeHint().height();
    }

private:
    int width = ui::common::types::DPIX(190);
    QColor titleColor = Qt::white;
    QColor descriptionColor = QColor("#D9D9D9");
    int fontPixelSize = ui::common::types::DPIY(12);
    int paragraphSpacing = ui::common::types::DPIY(4);
};

} // namespace

struct DarkTooltipIcon::Impl
{
    QWidget* owner = nullptr;
    Qt::Edge edge = Qt::BottomEdge;
    Popup* popup = nullptr;
    SvgIconWidget* icon = nullptr;
    QVector<DarkTooltipItem> items;
    int popupOffset = ui::common::types::DPIY(8);
};

DarkTooltipIcon::DarkTooltipIcon(Qt::Edge edge) : QWidget(nullptr), d(std::make_unique<Impl>())
{
    d->owner = this;
    d->edge = edge;
    d->icon = new SvgIconWidget(QStringLiteral("common_help_accent"), this);
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->icon);

    d->popup = new Popup(true, this);
    QColor background("#262626");
    background.setAlphaF(0.96);
    d->popup->setBackgroundColor(background);
    d->popup->setArrowEnabled(true);
    d->popup->setCornerRadius(static_cast<double>(ui::common::types::DPIX(4)),
                              static_cast<double>(ui::common::types::DPIY(4)));
}

DarkTooltipIcon::~DarkTooltipIcon() = default;

void DarkTooltipIcon::setItems(QVector<DarkTooltipItem> const& items)
{
    d->items = items;
    d->popup->hide();
    d->popup->setContent(nullptr);
}

void DarkTooltipIcon::enterEvent(QEvent* event)
{
    if (!d->popup->content())
        d->popup->setContent(new DarkTooltipContent(d->items));
    d->popup->show(this, d->edge, d->popupOffset);
    QWidget::enterEvent(event);
}

void DarkTooltipIcon::leaveEvent(QEvent* event)
{
    d->popup->hide();
    QWidget::leaveEvent(event);
}

} // namespace ui::controls
