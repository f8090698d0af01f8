/*
 * Lays a content widget out below a strip that holds a drag grip and a favourite star, and turns
 * mouse input on that strip into signals. The Impl owns the state: the press handler decides
 * whether the grip was hit, the move handler starts a drag only from such a press, and the release
 * opens the hand again. Grip and star stand outside the layout, so they are placed by hand on
 * every resize. The background follows the theme.
 */
#include "ui/containers/drag_and_drop/dragable_favorite_wrapper.h"

#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/drag_and_drop/drag_starter.h"
#include "ui/containers/drag_and_drop/favorite_icon.h"
#include "ui/helpers/drag_and_drop.h"
#include "ui/tools/widget_id.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::containers::drag_and_drop {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

class DragableFavoriteWrapper::Impl : public QObject
{
public:
    // Works through its own members only, because the wrapper's d is not assigned until this
    // constructor has returned.
    Impl(DragableFavoriteWrapper* wrapper, QWidget* content)
        : QObject(wrapper), wrapper(wrapper), layout(new QVBoxLayout), background(QStringLiteral("#FFFFFF")),
          gripTop(DPIY(1)), starTop(DPIY(1)), starRightMargin(DPIX(5)), minimumTopMargin(DPIY(13)), starWidth(DPIX(11)),
          starHeight(DPIY(11))
    {
        ui::tools::registerWidgetIdMetaType();

        star = new FavoriteIcon(wrapper);
        connect(star, &ui::controls::BaseButton::clicked, this, &Impl::favouriteButtonClicked);

        grip = new DragStarter(wrapper);

        int const gripHeight = grip->sizeHint().height();
        // The strip must clear the lower edge of both grip and star. In unscaled numbers, a grip 6
        // high gives max(13, max(6 + 1, 1 + 11)) = 13, and one 16 high gives 17.
        int const top = qMax(minimumTopMargin, qMax(gripHeight + gripTop, starTop + starHeight));
        layout->setContentsMargins(0, top, 0, 0);
        wrapper->setLayout(layout);

        setContent(content);

        updateThemeColors();
        if (ui::Application const* const application = ui::app()) {
            if (ui::common::theme::ThemeManager* const themes = application->themeManager())
                connect(themes, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateThemeColors);
        }
    }

    void setContent(QWidget* newContent)
    {
        // The content it already holds is kept: deleting it first would leave the layout holding a deleted widget.
        if (newContent && newContent == content)
            return;
        if (content) {
            layout->removeWidget(content);
            delete content;
        }
        // addWidget() makes the content a child of the wrapper, so it is deleted along with it.
        // Null leaves just the strip with grip and star.
        content = newContent;
        if (content)
            layout->addWidget(content);
    }

    void placeChildren()
    {
        // In unscaled numbers, a wrapper 200 wide with a grip 20 wide puts the grip at x = 100 -
        // 10 = 90 and the star at x = 200 - 11 - 5 = 184. A hidden star is skipped, which is why
        // setFavoriteIconVisible() calls this again when it shows the star.
        int const width = wrapper->width();
        QSize const gripSize = grip->sizeHint();
        grip->setGeometry(width / 2 - gripSize.width() / 2, gripTop, gripSize.width(), gripSize.height());
        if (!star->isHidden())
            star->setGeometry(width - starWidth - starRightMargin, starTop, starWidth, starHeight);
    }

    // The grip with a little room around it, so that a press just beside the dots still takes hold.
    QRect gripArea() const { return grip->geometry().adjusted(-int(DPIX(2)), -int(DPIY(2)), DPIX(2), DPIY(2)); }

    void updateThemeColors()
    {
        // Without an application, a theme manager or a current theme the last background stays, at
        // first the white set in the constructor.
        ui::Application const* const application = ui::app();
        ui::common::theme::ThemeManager* const themes = application ? application->themeManager() : nullptr;
        if (std::shared_ptr<ui::common::theme::Theme> const theme = themes ? themes->currentTheme() : nullptr)
            background = theme->backgroundLight();
        wrapper->update();
    }

    void favouriteButtonClicked()
    {
        // The star changes before the signal, so a slot that answers with setFavoriteStatus() and
        // the same value changes nothing.
        bool const favourite = !star->favourite();
        star->setFavourite(favourite);
        emit wrapper->favouriteStatusChanged(wrapper->widgetId(), favourite);
    }

    DragableFavoriteWrapper* const wrapper;
    FavoriteIcon* star = nullptr;
    DragStarter* grip = nullptr;
    // Guarded: the owner may delete its tool widget itself, and the wrapper must not delete it again.
    QPointer<QWidget> content;
    QVBoxLayout* const layout;
    QColor background;
    int const gripTop;
    int const starTop;
    int const starRightMargin;
    int const minimumTopMargin;
    int const starWidth;
    int const starHeight;
    // Read only when the button goes down; a change made later counts from the next press.
    bool dragWish = false;
    QPoint pressPoint;
    bool pressedOnGrip = false;
};

namespace {

QWidget* widgetCarrying(QLayout* layout)
{
    // The widget has no parent yet. Impl::setContent() hands it to the wrapper by adding it to the
    // layout.
    auto* const widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

} // namespace

DragableFavoriteWrapper::DragableFavoriteWrapper(QWidget* content, QWidget* parent)
    : DragableAbstract(parent), d(new Impl(this, content))
{}

DragableFavoriteWrapper::DragableFavoriteWrapper(QLayout* content, QWidget* parent)
    : DragableFavoriteWrapper(widgetCarrying(content), parent)
{}

DragableFavoriteWrapper::~DragableFavoriteWrapper()
{
    // The Impl is also a QObject child of the wrapper. Deleting it here takes it off the list of
    // children, so it is not deleted a second time.
    delete d;
}

void DragableFavoriteWrapper::setContent(QWidget* content)
{
    d->setContent(content);
}

void DragableFavoriteWrapper::setContent(QLayout* content)
{
    d->setContent(widgetCarrying(content));
}

void DragableFavoriteWrapper::setFavoriteStatus(bool favourite)
{
    if (d->star->favourite() != favourite)
        d->star->setFavourite(favourite);
}

void DragableFavoriteWrapper::setFavoriteIconVisible(bool visible)
{
    d->star->setVisible(visible);
    if (visible)
        d->placeChildren();
}

void DragableFavoriteWrapper::enableDragWish()
{
    d->dragWish = true;
}

void DragableFavoriteWrapper::disableDragWish()
{
    d->dragWish = false;
}

QPoint DragableFavoriteWrapper::draggingPosInPixmap()
{
    // The picture is a grab of the whole wrapper, so a point in wrapper coordinates is also the
    // point in the picture. The move handler leaves pressPoint in place when it emits, so it can
    // still be read during the drag.
    return d->pressPoint;
}

void DragableFavoriteWrapper::mousePressEvent(QMouseEvent* event)
{
    // Each press starts afresh, so a press that misses the grip cannot inherit the hold of an
    // earlier one.
    d->pressPoint = QPoint();
    d->pressedOnGrip = false;
    if ((event->buttons() & Qt::LeftButton) && d->dragWish) {
        QPoint const position = event->localPos().toPoint();
        if (d->gripArea().contains(position)) {
            d->pressedOnGrip = true;
            d->pressPoint = position;
        }
    }
    d->grip->setClosedCursor(d->pressedOnGrip);
    // A press elsewhere on the frame is the frame's own: it goes no further.
    event->accept();
}

void DragableFavoriteWrapper::mouseMoveEvent(QMouseEvent* event)
{
    if (d->pressedOnGrip && ui::helpers::needStartDrag(d->pressPoint, event->localPos().toPoint())) {
        event->accept();
        // The hand opens before the signal, because a drag run by the receiver can swallow the
        // button release that would otherwise reach mouseReleaseEvent().
        d->grip->setClosedCursor(false);
        emit wantToBeDragged(this);
        return;
    }
    DragableAbstract::mouseMoveEvent(event);
}

void DragableFavoriteWrapper::mouseReleaseEvent(QMouseEvent* event)
{
    d->grip->setClosedCursor(false);
    DragableAbstract::mouseReleaseEvent(event);
}

void DragableFavoriteWrapper::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), d->background);
}

void DragableFavoriteWrapper::resizeEvent(QResizeEvent* event)
{
    d->placeChildren();
    DragableAbstract::resizeEvent(event);
}

} // namespace ui::containers::drag_and_drop

#include "moc_dragable_favorite_wrapper.cpp"
