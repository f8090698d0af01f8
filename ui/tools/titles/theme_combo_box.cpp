/*
 * Draws a rounded box with a theme's picture and an arrow, and runs the popup that offers other
 * themes. A click goes through the arrow to the owner as a request; the owner answers with the
 * thumbnails, from which a new list is built and shown in the popup. What the user picks there
 * closes the popup and leaves as a signal, while the picture stays as it is until the owner calls
 * setTheme. Two animated colours, one for the fill and one for the frame, follow the pointer and
 * the popup, and each of their changes repaints the box.
 */
#include "ui/tools/titles/theme_combo_box.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/popup.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/helpers/animation/color.h"
#include "ui/tools/titles/theme_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui::tools::lower_third {

namespace {

// The box keeps the dark look whatever theme the application uses, as its list does.
std::shared_ptr<ui::common::theme::Theme> boxTheme()
{
    // Null when there is no theme manager, so callers test the result before they use a colour.
    ui::common::theme::ThemeManager* const manager = ui::common::themeManager();
    return manager ? manager->vezmoraDarkTheme() : nullptr;
}

constexpr int colourMs = 150;

} // namespace

// Holds the box's state and receives the signals of popup and list. It has no parent; the box
// deletes it.
class ThemeComboBox::Impl : public QObject
{
    Q_OBJECT

public:
    explicit Impl(ThemeComboBox* owner) : owner(owner) {}

public slots:
    void updateTheme()
    {
        auto const theme = boxTheme();
        if (!theme)
            return;
        // Sets the colours at once, without the animation that hovering uses.
        fillColor.setColor(theme->controls().normal(0));
        frameColor.setColor(theme->controls().normal(0));
        popup->setBackgroundColor(theme->header().normal(0));
    }

    // The accent frame marks the box as open. The flag keeps enterEvent and leaveEvent from
    // recolouring the frame until popupHidden clears it.
    void popupShown()
    {
        popupVisible = true;
        if (auto const theme = boxTheme())
            frameColor.transToColor(theme->accent().hover(0), colourMs);
    }

    void popupHidden()
    {
        popupVisible = false;
        if (auto const theme = boxTheme())
            frameColor.transToColor(theme->controls().normal(0), colourMs);
        // The arrow asked for the content through showContent, so it is also told when that
        // content is gone.
        arrow->contentHidden();
    }

    // One signal of the list carries two actions: with remove set the owner is asked to delete the
    // theme, otherwise to apply it. The popup is told to hide first, so the owner's slot, which
    // may open a dialog, starts after that.
    void listTriggered(QString const& id, bool remove)
    {
        popup->hide();
        if (remove)
            emit owner->requestRemoveTheme(id);
        else
            emit owner->themeChosen(id);
    }

    void listEdited(QString const& id)
    {
        popup->hide();
        emit owner->editTheme(id);
    }

public:
    ThemeComboBox* owner;
    // Empty until the first setTheme; the list uses it to mark the current card.
    QString themeId;
    QLabel* preview = nullptr;
    ui::controls::tabs::ContextButton* arrow = nullptr;
    ui::helpers::animation::Color fillColor{QColor()};
    ui::helpers::animation::Color frameColor{QColor()};
    bool pressed = false;
    bool popupVisible = false;
    ui::controls::Popup* popup = nullptr;
};

ThemeComboBox::ThemeComboBox(QWidget* parent) : QWidget(parent), d(new Impl(this))
{
    // Made without a parent, so the destructor has to delete it.
    d->popup = new ui::controls::Popup(false, nullptr);
    d->popup->setCornerRadius(6_dpx, 6_dpy);
    d->preview = new QLabel;
    d->preview->setFixedSize(232_dpx, 50_dpy);
    d->preview->setScaledContents(false);
    d->arrow = new ui::controls::tabs::ContextButton;
    d->arrow->setFixedSize(16_dpx, 16_dpy);
    auto* const arrowRow = new QHBoxLayout;
    arrowRow->setContentsMargins(0, 13_dpy, 0, 13_dpy);
    arrowRow->setSpacing(0);
    arrowRow->addWidget(d->arrow);
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(4_dpx, 4_dpy, 4_dpy, 8_dpy);
    layout->setSpacing(8_dpx);
    layout->addWidget(d->preview);
    layout->addLayout(arrowRow);

    connect(d->arrow, &ui::controls::tabs::ContextButton::showContent, this, &ThemeComboBox::requestThemeChoice);
    connect(d->popup, &ui::controls::Popup::popupShown, d, &Impl::popupShown);
    connect(d->popup, &ui::controls::Popup::popupHidden, d, &Impl::popupHidden);
    // The overload without arguments has to be picked by hand, since QWidget::update has several.
    for (ui::helpers::animation::Color* const color : {&d->fillColor, &d->frameColor})
        connect(color, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d, &Impl::updateTheme);
    d->updateTheme();
}

ThemeComboBox::~ThemeComboBox()
{
    // The popup goes first because its signals lead to slots of the helper, which must still exist
    // if one is emitted on the way.
    delete d->popup;
    delete d;
}

void ThemeComboBox::setTheme(QString const& themeId, QImage const& image)
{
    d->themeId = themeId;
    // Fits the image into 232 x 50 without distortion: 1600 x 400 becomes 200 x 50. A null image
    // leaves the label without a picture.
    d->preview->setPixmap(
        QPixmap::fromImage(image).scaled(d->preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString ThemeComboBox::themeId() const
{
    return d->themeId;
}

void ThemeComboBox::activatedThemeChoice(QMap<QString, Thumbnail> const& thumbnails)
{
    // The list copies what it needs into cards as it is built, so a theme added or renamed later
    // shows up at the next opening.
    auto* const list = new DropDownList(d->themeId, thumbnails);
    // Leaves out the 2 wide frame on both sides: a box 300 wide gets a list of 296.
    list->setFixedWidth(width() - 2_dpx - 2_dpx);
    connect(list, &DropDownList::triggered, d, &Impl::listTriggered);
    connect(list, &DropDownList::edited, d, &Impl::listEdited);
    d->popup->setContent(list);
    // The popup has no parent widget, so its anchor is given in screen coordinates: a strip as
    // wide as the box and 2 high, starting at the box's top left corner.
    d->popup->show(QRect(mapToGlobal(QPoint(0, 0)), QSize(width(), 2_dpy)), Qt::BottomEdge);
}

void ThemeComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF const outer = contentsRect();
    QRectF const inner = outer.adjusted(2_dpx, 2_dpy, -2_dpx, -2_dpy);
    QPainterPath outerPath;
    outerPath.addRoundedRect(outer, 6_dpx, 6_dpy);
    QPainterPath innerPath;
    innerPath.addRoundedRect(inner, 6_dpx, 6_dpy);
    // Cutting the inner shape out of the outer one leaves a ring 2 wide, so frame and fill can
    // have colours of their own.
    painter.fillPath(outerPath.subtracted(innerPath), d->frameColor.currentColor());
    painter.fillPath(innerPath, d->fillColor.currentColor());
}

void ThemeComboBox::enterEvent(QEvent* event)
{
    if (auto const theme = boxTheme()) {
        d->fillColor.transToColor(theme->controls().hover(0), colourMs);
        // While the list is open the frame keeps its accent colour; only the fill reacts to the
        // pointer.
        if (!d->popupVisible)
            d->frameColor.transToColor(theme->controls().hover(0), colourMs);
    }
    d->arrow->updatePosition(true);
    update();
    QWidget::enterEvent(event);
}

void ThemeComboBox::leaveEvent(QEvent* event)
{
    if (auto const theme = boxTheme()) {
        d->fillColor.transToColor(theme->controls().normal(0), colourMs);
        if (!d->popupVisible)
            d->frameColor.transToColor(theme->controls().normal(0), colourMs);
    }
    d->arrow->updatePosition(false);
    update();
    QWidget::leaveEvent(event);
}

void ThemeComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        d->pressed = true;
    QWidget::mousePressEvent(event);
}

void ThemeComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (d->pressed) {
        d->pressed = false;
        // The click is passed to the arrow, so box and arrow share one way to open the list, by
        // showContent and requestThemeChoice.
        d->arrow->press();
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace ui::tools::lower_third

#include "moc_theme_combo_box.cpp"
#include "theme_combo_box.moc"
