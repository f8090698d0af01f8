/*
 * Draws the picture and the accent frame in its own paintEvent, and lays the marks over them as
 * child widgets of one click area that fills the thumbnail. The marks share a single grid cell and
 * are kept apart by alignment. The remove and favourite buttons and the type icon exist just while
 * they are wanted, so a null pointer in Impl means the mark is absent. Mouse events and setters
 * change the state in Impl, then call updateVisibility() for the marks, update() for the painting,
 * or both. The favourite mark has no field of its own: it lives in the star button, which must
 * therefore exist before the mark is set.
 */
#include "ui/tools/virtual_background/backgrounds/background_item_thumbnail.h"

#include "ui/common/color_table.h"
#include "ui/common/rounded_frame.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/base_button.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/svg_icon_widget.h"

#include <QBrush>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

namespace ui::tools::virtual_background::backgrounds {

using ui::common::State;
using ui::common::VisualState;
using ui::controls::BaseButton;
using ui::controls::FlatButton;
using ui::controls::IconedButton;
using ui::controls::SvgIconWidget;

namespace {

// Out of the grid and out of sight at once; deleted at the next turn of the event loop, as a click on it may still
// be on its way.
template <class T> void dropFromGrid(QGridLayout* grid, T*& widget)
{
    if (!widget)
        return;
    grid->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
    // The reference is to the caller's own field: clearing it makes isRemovable() and its siblings
    // answer false at once, and lets a new widget be created before the old one is deleted.
    widget = nullptr;
}

// The marks lie over the picture, not over the panel: they keep the dark theme's light look in either theme.
std::shared_ptr<ui::common::theme::Theme> overlayTheme()
{
    // Without a theme manager the marks are given a null theme.
    auto const* const manager = ui::common::themeManager();
    return manager ? manager->vezmoraDarkTheme() : nullptr;
}

} // namespace

class BackgroundItemThumbnail::Impl
{
public:
    // Runs while the owner's d is still unset, so it works on its own members and must not call
    // owner methods that go through d.
    explicit Impl(BackgroundItemThumbnail* owner) : owner(owner)
    {
        frame.setBorderThickness(2_dpx, 2_dpy);
        frame.setRadii(6_dpx, 6_dpy);

        clickArea = new BaseButton(owner);
        clickArea->setObjectName(QStringLiteral("thumbnailClickArea"));
        clickArea->setCursor(Qt::PointingHandCursor);
        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(clickArea);
        grid = new QGridLayout(clickArea);
        // The margin equals the frame's border thickness of 2, so the marks lie inside the frame
        // and do not cover it.
        grid->setContentsMargins(2_dpx, 2_dpy, 2_dpx, 2_dpy);
        grid->setSpacing(0);
        connect(clickArea, &BaseButton::clicked, owner, &BackgroundItemThumbnail::clicked);

        // The accent colour is read anew at each paint, so a repaint is all that a theme change
        // calls for. With the owner as context the connection ends when the owner is destroyed.
        if (auto* const manager = ui::common::themeManager())
            connect(
                manager, &ui::common::theme::ThemeManager::themeChanged, owner, [owner] { owner->update(); },
                Qt::QueuedConnection);
        updateVisibility();
    }

    void createTypeIcon(QString const& path)
    {
        // A second call reuses the icon and changes its path, so switching from one type to
        // another leaves a single widget in the cell.
        if (!typeIcon) {
            typeIcon = new SvgIconWidget(QString(), overlayTheme(), clickArea);
            typeIcon->setObjectName(QStringLiteral("thumbnailTypeIcon"));
            grid->addWidget(typeIcon, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        }
        typeIconPath = path;
        typeIcon->setPath(path);
        updateVisibility();
    }

    // Expects that there is no star yet, which setFavouriteVisible() checks; otherwise the old
    // button would stay in the grid with no pointer to it.
    void createFavouriteButton()
    {
        favouriteButton = new IconedButton(QStringLiteral("tools/virtual_background/like"), overlayTheme(), clickArea);
        favouriteButton->setObjectName(QStringLiteral("thumbnailFavouriteButton"));
        auto* const shadow = new QGraphicsDropShadowEffect(favouriteButton);
        shadow->setBlurRadius(3_dpx);
        shadow->setOffset(0, 0);
        shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.7));
        favouriteButton->setGraphicsEffect(shadow);
        grid->addWidget(favouriteButton, 0, 0, Qt::AlignRight | Qt::AlignTop);
        connect(favouriteButton, &BaseButton::clicked, owner, &BackgroundItemThumbnail::favouriteClicked);
        // The mouse may already be over the thumbnail when the button is created, so its
        // visibility is settled now and not at the next enter or leave.
        updateVisibility();
    }

    void createRemoveButton()
    {
        removeButton = new FlatButton(QStringLiteral("tools/virtual_background/delete"), 0, QString(), overlayTheme(),
                                      clickArea, FlatButton::Custom);
        removeButton->setObjectName(QStringLiteral("thumbnailRemoveButton"));
        removeButton->setContentsMargins(4_dpx, 4_dpy, 4_dpx, 4_dpy);
        removeButton->setRoundedRadius(4_dpx, FlatButton::All);
        removeButton->setEnabledBorder(false);
        ui::common::ColorTable colours;
        QColor const rest = QColor::fromRgbF(0, 0, 0, 0.6);
        QColor const active = QColor::fromRgbF(0, 0, 0, 0.8);
        // Both state ids get the same colours: black at 60 percent opacity at rest and at 80
        // percent when active.
        for (int id : {0, 1})
            colours.setStateColors(id, rest, active, active, rest);
        removeButton->setBackgroundColors(colours);
        grid->addWidget(removeButton, 0, 0, Qt::AlignRight | Qt::AlignBottom);
        connect(removeButton, &BaseButton::clicked, owner, &BackgroundItemThumbnail::removeClicked,
                Qt::QueuedConnection);
        updateVisibility();
    }

    // State 1 of the star means favourite and state 0 means not; without a star the answer is
    // false.
    bool favourite() const { return favouriteButton && favouriteButton->activatedStateId() == 1; }

    // Must follow each change of the hover flag, of the favourite mark or of the set of marks.
    // With the mouse away and the mark set, for example, the star stays visible while the remove
    // button is hidden.
    void updateVisibility()
    {
        if (favouriteButton)
            favouriteButton->setVisible(hovered || favourite());
        if (removeButton)
            removeButton->setVisible(hovered);
        if (typeIcon)
            typeIcon->setVisible(true);
    }

    BackgroundItemThumbnail* const owner;
    QPixmap pixmap;
    ui::common::RoundedFrame frame;
    // The widgets and the layout belong to their Qt parents; these pointers are not owning.
    BaseButton* clickArea = nullptr;
    QGridLayout* grid = nullptr;
    SvgIconWidget* typeIcon = nullptr;
    QString typeIconPath;
    IconedButton* favouriteButton = nullptr;
    FlatButton* removeButton = nullptr;
    bool selected = false;
    bool hovered = false;
};

BackgroundItemThumbnail::BackgroundItemThumbnail(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

BackgroundItemThumbnail::~BackgroundItemThumbnail() = default;

void BackgroundItemThumbnail::setThumbnail(QPixmap const& pixmap)
{
    d->pixmap = pixmap;
    update();
}

QPixmap BackgroundItemThumbnail::thumbnail() const
{
    return d->pixmap;
}

void BackgroundItemThumbnail::setRemovable(bool removable)
{
    // Asking for what is already there does nothing, so calling this twice with true still gives
    // one button and one connection.
    if (removable == (d->removeButton != nullptr))
        return;
    if (removable)
        d->createRemoveButton();
    else
        dropFromGrid(d->grid, d->removeButton);
}

bool BackgroundItemThumbnail::isRemovable() const
{
    return d->removeButton != nullptr;
}

void BackgroundItemThumbnail::setFavouriteVisible(bool visible)
{
    // Dropping the star drops the favourite mark with it; after showing it again the caller has to
    // call setFavourite() anew.
    if (visible == (d->favouriteButton != nullptr))
        return;
    if (visible)
        d->createFavouriteButton();
    else
        dropFromGrid(d->grid, d->favouriteButton);
}

bool BackgroundItemThumbnail::isFavouriteVisible() const
{
    return d->favouriteButton != nullptr;
}

void BackgroundItemThumbnail::setFavourite(bool favourite)
{
    // With no star there is nowhere to keep the mark, and the call is ignored. Call
    // setFavouriteVisible(true) first.
    if (!d->favouriteButton)
        return;
    d->favouriteButton->activateState(favourite ? 1 : 0);
    // The mark decides whether the star shows without the mouse, so setting it can show or hide
    // the button right away.
    d->updateVisibility();
}

bool BackgroundItemThumbnail::isFavourite() const
{
    return d->favourite();
}

void BackgroundItemThumbnail::setSelected(bool selected)
{
    if (selected == d->selected)
        return;
    d->selected = selected;
    update();
}

bool BackgroundItemThumbnail::isSelected() const
{
    return d->selected;
}

void BackgroundItemThumbnail::setTypeIcon(QString const& path)
{
    // The stored path is cleared along with the icon, so typeIcon() returns an empty string again.
    if (path.isEmpty()) {
        d->typeIconPath.clear();
        dropFromGrid(d->grid, d->typeIcon);
        return;
    }
    d->createTypeIcon(path);
}

QString BackgroundItemThumbnail::typeIcon() const
{
    return d->typeIconPath;
}

bool BackgroundItemThumbnail::isFramed() const
{
    return d->hovered || d->selected;
}

void BackgroundItemThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRectF const area = contentsRect();
    // The same radii as the frame's, so the picture's corners do not stick out beyond the frame.
    double const rx = 6_dpx;
    double const ry = 6_dpy;
    // Without a picture nothing is filled, but the frame can still be drawn below.
    if (!d->pixmap.isNull()) {
        // The brush's origin is the widget's, so the picture starts at the top-left corner whatever the margins.
        painter.setBrush(QBrush(d->pixmap));
        painter.drawRoundedRect(area, rx, ry);
    }
    if (!isFramed())
        return;
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    // The two transparent colours leave the picture visible inside the frame.
    d->frame.draw(painter, area, theme->accent().color(State(0, VisualState::normal)), Qt::transparent,
                  Qt::transparent);
}

void BackgroundItemThumbnail::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    // The flag drives two things: which marks are shown, and whether paintEvent draws the frame.
    // Hence both calls below.
    d->hovered = true;
    d->updateVisibility();
    update();
}

// Moving onto a mark sends no leave event here, as the marks are descendants of this widget; they
// stay shown while the mouse is on them.
void BackgroundItemThumbnail::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->hovered = false;
    d->updateVisibility();
    update();
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_background_item_thumbnail.cpp"
