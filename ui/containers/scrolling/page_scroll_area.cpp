/*
 * Lays an arrow button over each end of a horizontal scroll area and slides it in while content
 * lies beyond that end. A change of position, of the area's size or of the content's size sets new
 * goals for two visibility numbers between 0 and 1, and their animated values become the buttons'
 * widths. A click asks the delegate for a target and hands it to moveViewedPos(), whose
 * viewedPosChanged() call leads back to the visibilities. The overridden hooks do nothing while d
 * is null.
 */
#include "ui/containers/scrolling/page_scroll_area.h"

#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/i_page_scrollable.h"
#include "ui/controls/base_button.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/animation/number.h"

#include <QEvent>
#include <QPainter>

// The arrow icons live in this library; a static library's resources are registered only when something names them.
static void initPageScrollIcons()
{
    // The macro declares an external function, so it has to be used outside any namespace; that is
    // why this helper stands before the namespace opens.
    Q_INIT_RESOURCE(page_scroll_icons);
}

namespace ui::containers::scrolling {

namespace {

int const slideMs = 150;
int const circleColorMs = 120;
QColor const restColor(0x8F, 0xA7, 0xB0);
QColor const pressedColor(0x66, 0x7A, 0x83);

enum class Side
{
    left = 0,
    right = 1,
};

// The round arrow at one end of the area. Only the part of its circle next to the area's end shows, a round segment
// bulging into the content; the button's width is how far it has slid in.
class ArrowButton : public ui::controls::BaseButton
{
public:
    ArrowButton(Side side, QWidget* parent)
        : BaseButton(parent), side(side), icon(side == Side::left ? QStringLiteral(":images/video/move_left")
                                                                  : QStringLiteral(":images/video/move_right")),
          circleColor(restColor), circleSize(int(ui::common::types::DPIX(60)), int(ui::common::types::DPIY(60))),
          iconMargin(ui::common::types::DPIX(7))
    {
        icon.setSvgAnimationType(ui::common::SVGIconAnimationType::CrossFade);
        // The colour and the icon animate on their own; without these connections their steps
        // would not be painted.
        connect(&circleColor, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
        connect(&icon, &ui::common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(circleColor.currentColor());
        // Negative when the circle is taller than the button: at a height of 40 and a circle of 60
        // it is 20 - 30 = -10, and the widget clips the rest.
        int const top = height() / 2 - circleSize.height() / 2;
        // The left arrow's circle ends at the button's inner edge: with a width of 26 and a circle
        // of 60 it starts at -34, so its rightmost 26 pixels show. The right arrow's circle starts
        // at its inner edge, 0.
        int const left = side == Side::left ? width() - circleSize.width() : 0;
        painter.drawEllipse(QRect(QPoint(left, top), circleSize));

        QSize const iconSize = icon.recomendedSize();
        if (!iconSize.isValid())
            return;
        int const iconTop = (height() - iconSize.height()) / 2;
        // Measured from the inner edge as well, so the icon travels with the circle while the
        // button widens.
        int const iconLeft = side == Side::right ? iconMargin : width() - iconMargin - iconSize.width();
        icon.draw(&painter, QRect(QPoint(iconLeft, iconTop), iconSize));
    }

    void onStateChanged(ui::common::State const& state) override
    {
        icon.transToState(state);
        circleColor.transToColor(state.visualState() == ui::common::VisualState::pressed ? pressedColor : restColor,
                                 circleColorMs);
    }

private:
    Side const side;
    ui::common::SvgIcon icon;
    ui::helpers::animation::Color circleColor;
    QSize const circleSize;
    int const iconMargin;
};

} // namespace

class PageScrollArea::Impl : public QObject
{
public:
    explicit Impl(PageScrollArea* area)
        : area(area), leftButton(new ArrowButton(Side::left, area)), rightButton(new ArrowButton(Side::right, area)),
          buttonWidth(ui::common::types::DPIX(26))
    {
        leftButton->hide();
        rightButton->hide();
    }

    void updateMoveButtons()
    {
        // With a length of 500 and a width of 200, position 300 leaves exactly 200, which is not
        // more than the width, so the right arrow goes. An empty area reports length -1 and shows
        // neither arrow.
        int const position = area->viewedPos();
        leftVisibility.transToValue(position > 0 ? 1.0 : 0.0, slideMs);
        rightVisibility.transToValue(area->insideWidgetLength() - position > area->width() ? 1.0 : 0.0, slideMs);
        // Needed besides the animations: a resize can leave both visibilities as they are, yet the
        // buttons must follow the new height and right edge.
        updateMoveButtonGeometry();
    }

    void updateMoveButtonGeometry()
    {
        // The cast rounds down, so a button less than one pixel wide counts as closed and is
        // hidden below.
        int const lw = int(leftVisibility.currentValue() * buttonWidth);
        int const rw = int(rightVisibility.currentValue() * buttonWidth);
        leftButton->setGeometry(0, 0, lw, area->height());
        rightButton->setGeometry(area->width() - rw, 0, rw, area->height());
        leftButton->setVisible(lw > 0);
        rightButton->setVisible(rw > 0);
    }

    void movePageLeft()
    {
        // With elements 100 long, AbstractPageFixedElementContainer turns position 250 into 200
        // here and into 300 for the other direction. moveViewedPos() clamps whatever comes back.
        int const target = delegate ? delegate->moveLeft(area->viewedPos(), area->width()) : 0;
        area->moveViewedPos(target);
    }

    void movePageRight()
    {
        // Without a delegate the far end: the scroll range's clamp turns the content's length into it.
        int const target =
            delegate ? delegate->moveRight(area->viewedPos(), area->width()) : area->insideWidgetLength();
        area->moveViewedPos(target);
    }

    PageScrollArea* const area;
    ArrowButton* const leftButton;
    ArrowButton* const rightButton;
    ui::helpers::animation::Number leftVisibility{0.0};
    ui::helpers::animation::Number rightVisibility{0.0};
    int const buttonWidth;
    // A plain pointer: a delegate that dies before the area must first be replaced through
    // setScrollableDelegate().
    IPageScrollable* delegate = nullptr;
};

PageScrollArea::PageScrollArea() : ScrollArea(Qt::Horizontal, nullptr), d(nullptr)
{
    // A static local is initialised once, so the first area constructed registers the icons for
    // the later ones too.
    static bool const iconsRegistered = (initPageScrollIcons(), true);
    Q_UNUSED(iconsRegistered)
    deleteScrollBar();
    d = new Impl(this);
    connect(&d->leftVisibility, &ui::helpers::animation::Number::valueChanged, d, &Impl::updateMoveButtonGeometry);
    connect(&d->rightVisibility, &ui::helpers::animation::Number::valueChanged, d, &Impl::updateMoveButtonGeometry);
    // Content that grows or shrinks changes what lies beyond the right end without any move of the
    // position.
    connect(this, &ScrollArea::widgetSizeChanged, d, &Impl::updateMoveButtons);
    connect(d->leftButton, &ui::controls::BaseButton::clicked, d, &Impl::movePageLeft);
    connect(d->rightButton, &ui::controls::BaseButton::clicked, d, &Impl::movePageRight);
}

PageScrollArea::~PageScrollArea()
{
    delete d;
    d = nullptr;
}

void PageScrollArea::setScrollableDelegate(IPageScrollable* delegate)
{
    d->delegate = delegate;
}

void PageScrollArea::viewedPosChanged(int)
{
    // The base class stores the new position before it calls this hook, so viewedPos() is already
    // current even where the content has yet to move.
    if (d)
        d->updateMoveButtons();
}

void PageScrollArea::widgetSetted()
{
    if (!d)
        return;
    // The buttons are siblings of the viewport that holds the content; raising them keeps them
    // above it.
    d->leftButton->raise();
    d->rightButton->raise();
}

void PageScrollArea::resizeEvent(QResizeEvent* event)
{
    ScrollArea::resizeEvent(event);
    if (d)
        d->updateMoveButtons();
}

} // namespace ui::containers::scrolling
