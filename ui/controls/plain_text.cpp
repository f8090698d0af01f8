#include "ui/controls/plain_text.h"

#include "ui/common/colors.h"
#include "ui/common/text_renderers/plain_text_renderer.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/fonts.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

namespace ui::controls {

class PlainText::Impl : public QObject
{
public:
    explicit Impl(PlainText* owner) : owner(owner) {}

    void paint(QPainter* painter, QRect const& rect)
    {
        if (!owner->isEnabled())
            painter->setOpacity(disabledOpacity);
        renderer.render(painter, rect);
        bool const nowElided = renderer.isRenderedTextElided();
        if (nowElided == elided)
            return;
        elided = nowElided;
        emit owner->renderedTextElidedChanged(elided);
    }

    PlainText* const owner;
    ui::common::PlainTextRenderer renderer;
    double disabledOpacity = 0.4;
    bool elided = false;
    bool hovered = false;
    // A child of the label; deleted with it or when the text goes.
    Tooltip* tooltip = nullptr;
};

PlainText::PlainText(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum, QSizePolicy::Label));
    d->renderer.setFont(ui::fonts::medium(9));
    d->renderer.setColor(Qt::black);
    d->renderer.setAlignment(Qt::AlignLeft);
    d->renderer.setWordWrap(false);
    d->renderer.setHUnboundMode(ui::common::PlainTextRenderer::Fade);
    setContentsMargins(0, 0, 0, 0);
    // Until it has a tool tip to show, a label is only a picture: what lies under it gets the clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

PlainText::PlainText(QString const& text, QWidget* parent) : PlainText(parent)
{
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label));
    setText(text);
}

PlainText::~PlainText()
{
    // The tool tip goes before the rest of the label, whose parts its balloon no longer may reach.
    delete d->tooltip;
}

PlainText* PlainText::createWidgetTitle()
{
    auto* const title = new PlainText(nullptr);
    title->setTextColor(ui::common::colors::widgetTitleColor());
    title->setFont(ui::fonts::widgetTitlePx(12_dpy));
    return title;
}

void PlainText::setText(QString const& text)
{
    if (d->renderer.text() == text)
        return;
    d->renderer.setText(text);
    updateGeometry();
    update();
}

QString PlainText::text() const
{
    return d->renderer.text();
}

void PlainText::setFont(QFont const& font)
{
    if (d->renderer.font() == font)
        return;
    d->renderer.setFont(font);
    updateGeometry();
}

QFont PlainText::font() const
{
    return d->renderer.font();
}

void PlainText::setTextColor(QColor const& color)
{
    if (d->renderer.color() == color)
        return;
    d->renderer.setColor(color);
    update();
}

QColor PlainText::textColor() const
{
    return d->renderer.color();
}

void PlainText::setAlignment(Qt::Alignment alignment)
{
    // The renderer completes an alignment without a horizontal or vertical flag; compare what it keeps.
    Qt::Alignment const before = d->renderer.alignment();
    d->renderer.setAlignment(alignment);
    if (d->renderer.alignment() != before)
        update();
}

Qt::Alignment PlainText::alignment() const
{
    return d->renderer.alignment();
}

void PlainText::setWordWrap(bool wordWrap)
{
    if (d->renderer.wordWrap() == wordWrap)
        return;
    d->renderer.setWordWrap(wordWrap);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wordWrap);
    setSizePolicy(policy);
    update();
}

bool PlainText::wordWrap() const
{
    return d->renderer.wordWrap();
}

void PlainText::setElidedText(bool elided)
{
    d->renderer.setHUnboundMode(elided ? ui::common::PlainTextRenderer::Elide : ui::common::PlainTextRenderer::Fade);
    update();
}

bool PlainText::isRenderedTextElided() const
{
    return d->renderer.isRenderedTextElided();
}

int PlainText::textLayouts() const
{
    return d->renderer.layouts();
}

bool PlainText::isHovered() const
{
    return d->hovered;
}

void PlainText::setDisabledOpacity(double opacity)
{
    d->disabledOpacity = opacity;
    update();
}

void PlainText::draw(QPainter* painter, QRect const& rect)
{
    painter->save();
    d->paint(painter, rect);
    painter->restore();
}

void PlainText::setToolTip(QString const& text, Qt::Edge const& edge)
{
    delete d->tooltip;
    d->tooltip = nullptr;
    if (text.isEmpty()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        return;
    }
    d->tooltip = new Tooltip(edge, this);
    d->tooltip->setTooltip(text);
    // The label has to see the pointer come and go to show and hide its tool tip.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void PlainText::setToolTip(QString const& text)
{
    setToolTip(text, Qt::BottomEdge);
}

void PlainText::setToolTipMargins(QMargins const& margins)
{
    if (d->tooltip)
        d->tooltip->setMargins(margins);
}

QSize PlainText::sizeHint() const
{
    QMargins const margins = contentsMargins();
    // A wrapped label that was given a fixed width wraps at it, so its hint is the height that width takes: hosts
    // that size their content from the hint alone (a balloon) would otherwise cut the wrapped lines off.
    int const maxWidth = d->renderer.wordWrap() && minimumWidth() == maximumWidth()
                             ? std::max(1, minimumWidth() - margins.left() - margins.right())
                             : -1;
    return d->renderer.boundingSize(maxWidth).grownBy(margins);
}

QSize PlainText::minimumSizeHint() const
{
    QMargins const margins = contentsMargins();
    // Width 0 leaves the widest word when wrapping and the whole line otherwise.
    int const width = d->renderer.boundingSize(0).width() + margins.left() + margins.right();
    int const height =
        std::min(d->renderer.boundingSize(-1).height(), d->renderer.boundingSize(QWIDGETSIZE_MAX).height());
    return QSize(width, height + margins.top() + margins.bottom());
}

int PlainText::heightForWidth(int width) const
{
    QMargins const margins = contentsMargins();
    // The text is laid out inside the side margins, so that is the width it wraps at; measuring it at the whole
    // width would leave wrapped lines below the label.
    int const room = std::max(1, width - margins.left() - margins.right());
    return d->renderer.boundingSize(room).height() + margins.top() + margins.bottom();
}

bool PlainText::hasHeightForWidth() const
{
    return d->renderer.wordWrap();
}

void PlainText::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    bool const under = underMouse();
    if (under != d->hovered) {
        d->hovered = under;
        emit isHoveredChanged();
    }
    if (d->tooltip)
        d->tooltip->setVisible(true);
}

void PlainText::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (d->hovered) {
        d->hovered = false;
        emit isHoveredChanged();
    }
    if (d->tooltip)
        d->tooltip->setVisible(false);
}

void PlainText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    d->paint(&painter, contentsRect());
}

void PlainText::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (d->tooltip)
        d->tooltip->setVisible(false);
}

} // namespace ui::controls

#include "moc_plain_text.cpp"
