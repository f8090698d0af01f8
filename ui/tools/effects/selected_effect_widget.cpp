/*
 * Shows an effect as a row with a painted thumbnail, a title and three buttons that appear on
 * hover. The title and buttons sit in a layout whose left margin leaves room for the thumbnail,
 * which paintEvent() draws itself. Clicks go out as request signals and change nothing here; the
 * owner answers through setItemEnabled() and setFavourite(). Those two flags, with the pointer's
 * position, decide the button states, which buttons are visible and the title's colour.
 */
#include "ui/tools/effects/selected_effect_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/effects/effect_thumbnail_size.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui::tools::effects {

namespace {

using ui::common::State;
using ui::common::VisualState;

// The button keeps its place while hidden, so the title's width does not change each time the
// pointer enters or leaves.
controls::IconedButton* rowButton(QString const& icon, QString const& name, QWidget* row)
{
    auto* const button = new controls::IconedButton(icon);
    button->setObjectName(name);
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    button->setParent(row);
    return button;
}

} // namespace

SelectedEffectWidget::SelectedEffectWidget()
{
    m_title = new controls::PlainText(this);
    m_title->setObjectName(QStringLiteral("selectedEffectTitle"));
    m_title->setElidedText(true);
    // The title's own width is ignored: a long one is elided and does not push the buttons out.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    m_favouriteButton = rowButton(QStringLiteral("tools/effects/favourite_selected_effect"),
                                  QStringLiteral("selectedEffectFavourite"), this);
    m_visibilityButton =
        rowButton(QStringLiteral("tools/effects/effect_visibility"), QStringLiteral("selectedEffectVisibility"), this);
    m_removeButton =
        rowButton(QStringLiteral("tools/effects/remove_selected_effect"), QStringLiteral("selectedEffectRemove"), this);
    // All three clicks are queued, so a receiver that deletes the row does so after the button is
    // done with its event.
    connect(m_favouriteButton, &controls::BaseButton::clicked, this, &SelectedEffectWidget::toggleFavouriteRequested,
            Qt::QueuedConnection);
    connect(m_visibilityButton, &controls::BaseButton::clicked, this, &SelectedEffectWidget::toggleVisibilityRequested,
            Qt::QueuedConnection);
    connect(m_removeButton, &controls::BaseButton::clicked, this, &SelectedEffectWidget::removeRequested,
            Qt::QueuedConnection);
    m_favouriteButton->activateState(resolveFavouriteStateID());
    m_visibilityButton->activateState(0);
    m_removeButton->activateState(0);

    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(int(8_dpx));
    m_layout->addWidget(m_title, 1, Qt::AlignVCenter);
    m_layout->addWidget(m_favouriteButton, 0);
    m_layout->addWidget(m_visibilityButton, 0);
    m_layout->addWidget(m_removeButton, 0);
    // Sets the layout's margins, so it has to come after the layout is made.
    setLeftPadding(0);

    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &SelectedEffectWidget::updateTheme,
                Qt::QueuedConnection);
    updateTheme();
    updateVisibleButtons();
}

SelectedEffectWidget::~SelectedEffectWidget() = default;

void SelectedEffectWidget::setTitle(QString const& title)
{
    m_title->setText(title);
}

QString SelectedEffectWidget::title() const
{
    return m_title->text();
}

void SelectedEffectWidget::setThumbnail(QPixmap const& thumbnail)
{
    m_thumbnail = thumbnail;
    // Only the picture's square is repainted; its size is fixed, so the layout is not affected.
    update(thumbnailRect());
}

QPixmap SelectedEffectWidget::thumbnail() const
{
    return m_thumbnail;
}

QRect SelectedEffectWidget::thumbnailRect() const
{
    QSize const size = selectedEffectThumbnailSize();
    // Centred by the present height, so it follows a resize: a row 60 high with a picture 40 high
    // puts its top at 10.
    return QRect(m_leftPadding, (height() - size.height()) / 2, size.width(), size.height());
}

void SelectedEffectWidget::setLeftPadding(int padding)
{
    m_leftPadding = padding;
    // The left margin must cover the square from thumbnailRect(), or the title would run over the
    // picture. With padding 10, a picture 40 wide and no scaling it is 58: the picture ends at 50
    // and a gap of 8 follows.
    m_layout->setContentsMargins(padding + int(8_dpx) + selectedEffectThumbnailSize().width(), int(8_dpy), int(16_dpx),
                                 int(8_dpy));
}

int SelectedEffectWidget::leftPadding() const
{
    return m_leftPadding;
}

void SelectedEffectWidget::setItemEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // State 1 stands for an enabled row and 0 for a disabled one. The favourite button has a third
    // state and so goes through resolveFavouriteStateID().
    m_removeButton->activateState(enabled ? 1 : 0);
    m_visibilityButton->activateState(enabled ? 1 : 0);
    m_favouriteButton->activateState(resolveFavouriteStateID());
    updateVisibleButtons();
    updateTheme();
}

bool SelectedEffectWidget::isItemEnabled() const
{
    return m_enabled;
}

void SelectedEffectWidget::setFavourite(bool favourite)
{
    m_favourite = favourite;
    m_favouriteButton->activateState(resolveFavouriteStateID());
    updateVisibleButtons();
}

bool SelectedEffectWidget::isFavourite() const
{
    return m_favourite;
}

// Favourite wins over enabled: a favourite gives 2 even on a disabled row, and otherwise the
// result is 1 or 0.
int SelectedEffectWidget::resolveFavouriteStateID() const
{
    if (m_favourite)
        return 2;
    return m_enabled ? 1 : 0;
}

// Without the pointer, a button stays only if it tells something: the favourite mark, or that the
// effect is off. A disabled favourite thus shows two buttons at rest, and an enabled row that is
// no favourite shows none.
void SelectedEffectWidget::updateVisibleButtons()
{
    bool const hovered = underMouse();
    m_favouriteButton->setVisible(hovered || m_favourite);
    m_visibilityButton->setVisible(hovered || !m_enabled);
    m_removeButton->setVisible(hovered);
}

void SelectedEffectWidget::enableDragWish() {}

void SelectedEffectWidget::disableDragWish() {}

void SelectedEffectWidget::updateTheme()
{
    if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
        m_title->setFont(theme->textFont());
        // An enabled title uses the theme's hover colour at all times, so hovering changes the
        // background but not the text.
        m_title->setTextColor(theme->text().color(State(0, m_enabled ? VisualState::hover : VisualState::disabled)));
    }
    update();
}

// Qt updates the under-mouse flag before it delivers enter and leave events, so
// updateVisibleButtons() already sees the new value here and in leaveEvent().
void SelectedEffectWidget::enterEvent(QEvent* event)
{
    DragableAbstract::enterEvent(event);
    updateVisibleButtons();
    update();
}

void SelectedEffectWidget::leaveEvent(QEvent* event)
{
    DragableAbstract::leaveEvent(event);
    updateVisibleButtons();
    update();
}

void SelectedEffectWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The hover background goes first, so the picture lies on top of it. Without a picture the
    // painting ends after this.
    if (underMouse()) {
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme())
            painter.fillRect(event->rect(), theme->controls().color(State(0, VisualState::normal)));
    }
    if (m_thumbnail.isNull())
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRect const target = thumbnailRect();
    QPainterPath clip;
    clip.addRoundedRect(target, 4_dpx, 4_dpy);
    // Set before the picture is drawn, since the clip is what rounds its corners.
    painter.setClipPath(clip);
    // A picture larger than the square shows its middle; the size counts in device pixels.
    qreal const ratio = m_thumbnail.devicePixelRatio();
    QRect source(QPoint(0, 0), target.size() * ratio);
    // For example, a 40 by 40 target at ratio 2 takes 80 by 80 device pixels. From a picture of
    // 200 by 120 that part starts at (60, 20), leaving equal strips on opposite sides.
    source.moveCenter(m_thumbnail.rect().center());
    painter.drawPixmap(target, m_thumbnail, source);
}

} // namespace ui::tools::effects

#include "moc_selected_effect_widget.cpp"
