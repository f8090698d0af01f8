/*
 * Draws the rows of the combo box's list and flips a row's pin when it is clicked. Icons are
 * rendered once into pixmaps, then recoloured into variants for plain and lit rows, so painting
 * only picks a ready picture. Changing the hover text or pinned colour redoes just the
 * recolouring, while updatePictures() renders again from the icons. Painting reads text, font, pin
 * and enabled state from the model's item, and the check mark from the view's selection. A click
 * on a pin is written to the model, and the row's look follows from there.
 */
#include "ui/controls/combo_box/combo_box_item_delegate.h"

#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box_model.h"
#include "ui/controls/combo_box/combo_box_view.h"

#include <QColor>
#include <QFont>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace ui::controls {

using common::types::DPIX;
using common::types::DPIY;

namespace {

// Drawn at the screen's pixel density, so that the pictures stay sharp on a screen that scales.
QPixmap iconPicture(common::SvgIcon const& icon, qreal pixelRatio)
{
    // Size in logical pixels; the pixmap below holds size times pixelRatio. An icon of 16 by 16 at
    // ratio 1.5 gets 24 by 24 device pixels and is still laid out as 16 by 16.
    QSize const size = icon.recomendedSize();
    if (!icon.isValid() || size.isEmpty())
        return QPixmap();
    QPixmap picture(size * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    // A new pixmap's content is undefined, and tinted() relies on the alpha around the drawing
    // being zero.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    icon.draw(&painter, QRect(QPoint(0, 0), size));
    return picture;
}

// The size the picture is drawn at, in the view's pixels.
QSize shownSize(QPixmap const& picture)
{
    return picture.isNull() ? QSize(0, 0) : picture.size() / picture.devicePixelRatio();
}

// The picture's drawn pixels in one colour, with their coverage: the icons are drawn for the list's own ground and
// would sink into a lit row's accent.
QPixmap tinted(QPixmap const& picture, QColor const& color)
{
    if (picture.isNull() || !color.isValid())
        return picture;
    // Painting on the copy detaches it, so the source picture keeps its own colours for later
    // tinting.
    QPixmap result = picture;
    QPainter painter(&result);
    // SourceIn takes the fill's colour and multiplies its alpha by what is already there:
    // transparent pixels stay transparent and soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

// The picture centred on a box as wide as the picture and as tall as the row, starting at x.
QPoint centredIn(int x, QRect const& row, QSize const& picture)
{
    // QRect::center() rounds down for even sizes, hence the minus one below. For a row at top 0,
    // 24 high, and a picture 16 high: centre 11, minus 7, gives 4, leaving 4 pixels above and
    // below.
    QPoint const centre = QRect(x, row.top(), picture.width(), row.height()).center();
    return QPoint(centre.x() - (picture.width() - 1) / 2, centre.y() - (picture.height() - 1) / 2);
}

} // namespace

struct ComboBoxItemDelegate::Impl
{
    Impl(ComboBoxItemDelegate* owner, ComboBoxView* view) : owner(owner), view(view) { renderPictures(); }

    void renderPictures()
    {
        qreal const ratio = view ? view->devicePixelRatioF() : 1.0;
        common::SvgIcon pinIcon(QStringLiteral("pin"));
        pin = iconPicture(pinIcon, ratio);
        // The same icon object is switched to its second state, so the unpinned picture has to be
        // rendered before this line.
        pinIcon.setState(common::State(1, common::VisualState::normal));
        pinnedIcon = iconPicture(pinIcon, ratio);
        checkMark = iconPicture(common::SvgIcon(QStringLiteral("menu_check")), ratio);
        tintPictures();
    }

    // Starts from the untinted pictures each time, so it can be repeated for every colour change.
    // The lit pinned picture is made from the pinned one, which must therefore come first; without
    // a valid hover text colour it stays in the pinned colour.
    void tintPictures()
    {
        pinned = tinted(pinnedIcon, pinnedColor);
        litCheckMark = tinted(checkMark, hoverText);
        litPin = tinted(pin, hoverText);
        litPinned = tinted(pinned, hoverText);
    }

    bool pinning() const { return view && view->isPinningEnable(); }

    ComboBoxItemDelegate* owner;
    // Not owned: the view is the delegate's parent.
    ComboBoxView* view;
    QColor background;
    QColor hover;
    QColor text;
    QColor hoverText;
    QColor disabledText;
    QFont font;
    QPixmap checkMark;
    QPixmap pin;
    QColor pinnedColor;
    // Kept as rendered, as the source that a new pinned colour is applied to.
    QPixmap pinnedIcon;
    QPixmap pinned;
    QPixmap litCheckMark;
    QPixmap litPin;
    QPixmap litPinned;
};

ComboBoxItemDelegate::ComboBoxItemDelegate(ComboBoxView* view)
    : QAbstractItemDelegate(view), d(std::make_unique<Impl>(this, view))
{}

ComboBoxItemDelegate::~ComboBoxItemDelegate() = default;

void ComboBoxItemDelegate::setBackgroundColor(QColor const& color)
{
    d->background = color;
}

void ComboBoxItemDelegate::setHoverColor(QColor const& color)
{
    d->hover = color;
}

void ComboBoxItemDelegate::setTextColor(QColor const& color)
{
    d->text = color;
}

void ComboBoxItemDelegate::setHoverTextColor(QColor const& color)
{
    d->hoverText = color;
    d->tintPictures();
}

void ComboBoxItemDelegate::setPinnedColor(QColor const& color)
{
    d->pinnedColor = color;
    d->tintPictures();
}

void ComboBoxItemDelegate::setDisabledTextColor(QColor const& color)
{
    d->disabledText = color;
}

void ComboBoxItemDelegate::setFont(QFont const& font)
{
    d->font = font;
}

void ComboBoxItemDelegate::updatePictures()
{
    d->renderPictures();
}

QSize ComboBoxItemDelegate::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const
{
    return sizeHint();
}

QSize ComboBoxItemDelegate::sizeHint() const
{
    // The width of -1 proposes none; only the height matters here.
    return QSize(-1, DPIY(24));
}

// The clickable area of the pin, measured from the row's right edge as in paint(); change both
// together. In a row 200 wide at scale 1, a pin 16 wide starts at 200 - 12 - 16 = 172. Without a
// pin picture the area is empty and no click hits it.
QRect ComboBoxItemDelegate::pinRect(QRect const& rowRect) const
{
    QSize const size = shownSize(d->pin);
    int const x = rowRect.left() + rowRect.width() - int(DPIX(12)) - size.width();
    return QRect(centredIn(x, rowRect, size), size);
}

void ComboBoxItemDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const
{
    if (!painter || !index.isValid())
        return;
    painter->save();
    painter->setPen(Qt::NoPen);

    QRect const& r = option.rect;
    ComboBoxModel::Item const item = index.data(Qt::UserRole).value<ComboBoxModel::Item>();
    bool const highlighted = index.data(ComboBoxModel::HighlightedRole).toBool();
    bool const hovered = option.state.testFlag(QStyle::State_MouseOver);

    // A disabled row cannot be chosen, so the pointer over it does not light it; the search may still point at it.
    bool const lit = (hovered && item.isEnabled()) || highlighted;
    painter->fillRect(r, lit ? d->hover : d->background);

    // Disabled is tested first, so a disabled row that the search highlights gets the lit ground
    // but keeps the disabled text colour.
    QColor const text = !item.isEnabled() ? d->disabledText : (lit && d->hoverText.isValid() ? d->hoverText : d->text);
    painter->setPen(text);
    // Callers that want no font of their own pass a default one; those rows take the list's font.
    painter->setFont(item.font().resolve() != 0 ? item.font() : d->font);
    int const left = r.left() + int(DPIX(16)) + shownSize(d->checkMark).width();
    // Room for the pin is kept in every row once pinning is on, so the text does not shift when a
    // pin appears under the pointer. With a row 200 wide and both pictures 16 wide at scale 1,
    // text runs from 32 to 163 and the pin starts at 172.
    int const right = r.right() - int(DPIX(20)) - (d->pinning() ? shownSize(d->pin).width() : 0);
    int const width = right - left + 1;
    QString const elided = painter->fontMetrics().elidedText(item.text(), Qt::ElideRight, qMax(0, width));
    painter->drawText(QRectF(left, r.top(), width, r.height()), Qt::AlignLeft | Qt::AlignVCenter, elided);

    QItemSelectionModel const* const selection = d->view ? d->view->selectionModel() : nullptr;
    QPixmap const& checkMark = lit ? d->litCheckMark : d->checkMark;
    if (selection && selection->isSelected(index) && !checkMark.isNull())
        painter->drawPixmap(centredIn(r.left() + int(DPIX(8)), r, shownSize(checkMark)), checkMark);

    if (d->pinning()) {
        QPixmap const& pinned = lit ? d->litPinned : d->pinned;
        QPixmap const& unpinned = lit ? d->litPin : d->pin;
        // A pinned row always shows its pin, an unpinned one only under the pointer. This asks for
        // hovered, not lit, so a row merely highlighted by the search shows no pin.
        QPixmap const& pin = item.isPinned() ? pinned : (hovered ? unpinned : QPixmap());
        if (!pin.isNull()) {
            int const x = r.left() + r.width() - int(DPIX(12)) - shownSize(pin).width();
            painter->drawPixmap(centredIn(x, r, shownSize(pin)), pin);
        }
    }
    painter->restore();
}

bool ComboBoxItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, QStyleOptionViewItem const& option,
                                       QModelIndex const& index)
{
    if (!event || event->type() != QEvent::MouseButtonPress || !d->pinning() || !model || !index.isValid())
        return false;
    auto* const press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton)
        return false;
    if (!pinRect(option.rect).contains(press->localPos().toPoint()))
        return false;
    bool const pinned = index.data(Qt::UserRole).value<ComboBoxModel::Item>().isPinned();
    // Written under the pin's own role because the combo box re-sorts and reports only changes
    // that carry exactly that role. The re-sort can move rows during this call, so the index
    // should not be relied on afterwards.
    model->setData(index, !pinned, ComboBoxModel::PinnedRole);
    return true;
}

} // namespace ui::controls

#include "moc_combo_box_item_delegate.cpp"
