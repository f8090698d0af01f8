/*
 * Draws one row of the background-music list and ties it to the audio player, if there is one.
 * Mouse gestures become signals for whoever owns the row; the only thing the row asks of the
 * player itself is to seek. The seek bar and the time text follow the player's position reports,
 * and moving the bar sends a position back. Selection is set from outside while hovering comes
 * from enter and leave events, and changes of either pass through the refresh methods, which set
 * visibility and text colours. The dot of a selected row is painted separately.
 */
#include "ui/tools/audio/playlist_item.h"

#include "core/facade/audio_player.h"
#include "core/facade/facades.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/drag_and_drop.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/common/progress_slider.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTime>
#include <QVBoxLayout>

#include <optional>

namespace ui::tools::audio {

namespace {

// The hours are not shown: a row has room for minutes and seconds only.
QString timeText(qint64 durationMs, double position)
{
    // The position is a fraction of the duration: 200000 ms at 0.25 gives 50000 ms, shown as
    // "00:50". With 3725000 ms at 1.0 the text is "02:05", the full hour being dropped by the
    // format.
    auto const ms = static_cast<int>(static_cast<double>(durationMs) * position);
    return QTime(0, 0).addMSecs(ms).toString(QStringLiteral("mm:ss"));
}

} // namespace

// Holds the row's state and child widgets, and is the context of the slider's and the player's
// connections, so that they end when the row's destructor frees it. The row's own d is still unset
// while this constructor runs, so nothing called from it may use a row method that reads d.
class PlaylistItem::Impl : public ui::WidgetImplBase
{
public:
    Impl(PlaylistItem* row, int audioId, core::facade::Facades* core, QString const& title)
        : row(row), audioId(audioId), player(core ? &core->audioPlayer() : nullptr)
    {
        titleLabel = new ui::controls::PlainText(row);
        titleLabel->setObjectName(QStringLiteral("audioItemTitle"));
        titleLabel->setElidedText(true);
        titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        titleLabel->setText(title);

        slider = new ui::tools::common::ProgressSlider(row);
        slider->setObjectName(QStringLiteral("audioItemPosition"));
        slider->setContentsMargins(0, 8_dpy, 0, 8_dpy);
        slider->setTooltipFunc([this](double position) { return tooltipFromPos(position); });
        // Queued, so the seek runs from the event loop after the slider has finished its own mouse
        // handling.
        connect(
            slider, &ui::tools::common::IProgressSlider::sliderMoved, this, [this] { onPositionBarMoved(); },
            Qt::QueuedConnection);
        // While the bar is held, position reports do not move it; the release brings it back in
        // step with the player. Both connections are queued to the same receiver, so a seek still
        // waiting runs before this.
        connect(
            slider, &ui::tools::common::IProgressSlider::sliderReleased, this, [this] { updatePositionBar(); },
            Qt::QueuedConnection);

        timeLabel = new ui::controls::PlainText(row);
        timeLabel->setObjectName(QStringLiteral("audioItemTime"));
        timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

        removeButton = new ui::controls::IconedButton(QStringLiteral("common_delete_hover"), row);
        removeButton->setObjectName(QStringLiteral("audioItemRemove"));
        // Its place stays while it is hidden, so that the title does not jump under the pointer.
        QSizePolicy keep = removeButton->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        removeButton->setSizePolicy(keep);
        connect(removeButton, &ui::controls::BaseButton::clicked, row, &PlaylistItem::removeButtonClicked);

        outer = new QVBoxLayout(row);
        outer->setSpacing(0);
        // The left margin leaves room for the dot that paintEvent draws from 20 to 28 units. The
        // bottom margin is set by refresh().
        outer->setContentsMargins(40_dpx, 8_dpy, 16_dpx, 0);
        auto* const line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        line->setAlignment(Qt::AlignVCenter);
        line->addWidget(titleLabel);
        line->addStretch(1);
        line->addSpacing(2_dpx);
        line->addWidget(timeLabel);
        line->addWidget(removeButton);
        outer->addLayout(line);
        outer->addWidget(slider);

        // A row listens whether it is selected or not; when it is not, its bar and time are
        // updated while hidden.
        if (player) {
            // The facade reports from the event loop already.
            connect(player, &core::facade::AudioPlayer::positionChanged, this, [this](double position) {
                updatePositionBar();
                updateTimeLabel(position);
            });
        }

        // These come last because they touch the labels, the button, the slider and the layout
        // made above.
        updateTheme();
        retranslateUI();
        refresh();
    }

    void retranslateUI() override { removeButton->setToolTip(QCoreApplication::translate("Mix", "Remove")); }

    void updateTheme() override
    {
        // Without a theme the fonts and the dot colour stay as they are, but refreshColours()
        // still has to run, since it also sets what is visible.
        if (auto const theme = currentTheme()) {
            QFont font = theme->textFont();
            font.setPixelSize(12_dpy);
            titleLabel->setFont(font);
            timeLabel->setFont(font);
            dotColor = theme->accent().color(ui::common::State(0, ui::common::VisualState::normal));
        }
        refreshColours();
        row->update();
    }

    // Brings the whole row in line with its state. It is needed when the selection changes,
    // because the bar's visibility depends on that; for hovering refreshColours() is enough.
    void refresh()
    {
        slider->setVisible(selected);
        QMargins margins = outer->contentsMargins();
        margins.setBottom(8_dpy);
        outer->setContentsMargins(margins);
        refreshColours();
        row->update();
    }

    void refreshColours()
    {
        // Selection wins over hovering: a selected row under the pointer keeps the pressed colour.
        ui::common::VisualState const look = selected  ? ui::common::VisualState::pressed
                                             : hovered ? ui::common::VisualState::hover
                                                       : ui::common::VisualState::normal;
        if (auto const theme = currentTheme()) {
            QColor const colour = theme->text().color(ui::common::State(0, look));
            titleLabel->setTextColor(colour);
            timeLabel->setTextColor(colour);
        }
        // The button and the time take turns: a hovered row shows the button, a selected one
        // without the pointer shows the time, and a row that is neither shows neither.
        removeButton->setVisible(hovered);
        timeLabel->setVisible(selected && !hovered);
    }

    void setHovered(bool on)
    {
        if (hovered == on)
            return;
        hovered = on;
        refreshColours();
        row->update();
    }

    // A negative item ID means that nothing is current. A missing or destroyed player counts the
    // same, so callers may use player freely after a true result.
    bool somethingActive() const { return player && player->activeItem() >= 0; }

    // The duration of the file that plays; nothing while a link is current or nothing is.
    std::optional<qint64> activeFileDuration() const
    {
        if (!somethingActive())
            return std::nullopt;
        // This describes the player's current item, not the item of audioId; the two agree only
        // for the row that the owner has selected to match.
        std::optional<core::facade::AudioPlaylistItem> const active = player->activeItemInfo();
        if (!active || active->kind != core::facade::AudioPlaylistItem::Kind::File)
            return std::nullopt;
        return active->durationMs;
    }

    void updatePositionBar()
    {
        // The bar stays where the user holds it.
        if (somethingActive() && !slider->isPressed())
            slider->setProgress(player->position());
    }

    void onPositionBarMoved()
    {
        // The progress is read when the queued call runs, so after several quick moves the latest
        // place of the bar counts.
        if (somethingActive())
            player->setPosition(slider->progress());
    }

    void updateTimeLabel(double position)
    {
        // Without a playing file the label keeps its last text. For a file of 185000 ms at 0.5 it
        // becomes "01:32", from 92500 ms.
        if (std::optional<qint64> const duration = activeFileDuration())
            timeLabel->setText(timeText(*duration, position));
    }

    QString tooltipFromPos(double position) const
    {
        std::optional<qint64> const duration = activeFileDuration();
        return duration ? timeText(*duration, position) : QString();
    }

    PlaylistItem* const row;
    int const audioId;
    // Guarded: a test may take its engine down before the row.
    QPointer<core::facade::AudioPlayer> const player;
    bool focused = false;
    bool selected = false;
    bool hovered = false;
    // True from a left press until the release, the start of a drag, or a move that finds the
    // button up. pressPosition has a meaning only while this is true.
    bool leftPressed = false;
    QPoint pressPosition;
    // Taken from the theme in updateTheme(), so that painting need not ask for it.
    QColor dotColor;

    // The layout and the widgets are children of the row, which deletes them; these pointers own
    // nothing.
    QVBoxLayout* outer = nullptr;
    ui::controls::PlainText* titleLabel = nullptr;
    ui::controls::PlainText* timeLabel = nullptr;
    ui::tools::common::ProgressSlider* slider = nullptr;
    ui::controls::IconedButton* removeButton = nullptr;
};

PlaylistItem::PlaylistItem(int audioId, core::facade::Facades* core, QString const& title, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, audioId, core, title))
{}

// Defaulted here because the unique_ptr needs the complete Impl to delete it.
PlaylistItem::~PlaylistItem() = default;

void PlaylistItem::setItemFocused(bool focused)
{
    if (d->focused == focused)
        return;
    d->focused = focused;
    d->refresh();
}

bool PlaylistItem::isFocusedItem() const
{
    return d->focused;
}

void PlaylistItem::setSelected(bool selected)
{
    if (d->selected == selected)
        return;
    d->selected = selected;
    // The bar is moved before refresh() shows it, so that it does not appear at an outdated place.
    if (selected)
        d->updatePositionBar();
    d->refresh();
}

bool PlaylistItem::isSelected() const
{
    return d->selected;
}

int PlaylistItem::audioId() const
{
    return d->audioId;
}

QString PlaylistItem::tooltipFromPos(double position) const
{
    return d->tooltipFromPos(position);
}

void PlaylistItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    d->leftPressed = true;
    d->pressPosition = event->pos();
    emit pressed(event->modifiers());
}

void PlaylistItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        d->leftPressed = false;
}

void PlaylistItem::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt delivers the second press of a double click here and not to mousePressEvent, so it emits
    // no second pressed() and cannot begin a drag.
    emit doubleClicked();
}

void PlaylistItem::mouseMoveEvent(QMouseEvent* event)
{
    // A drag swallows the release: a press is good for one drag, and only while the button is still held.
    if (!(event->buttons() & Qt::LeftButton))
        d->leftPressed = false;
    if (d->leftPressed && ui::helpers::needStartDrag(d->pressPosition, event->pos())) {
        // Cleared before the signal, since a slot may run a whole drag inside the emit and moves
        // arriving meanwhile must not start another.
        d->leftPressed = false;
        emit dragByMouse();
    }
}

void PlaylistItem::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    // An enter event counts only if Qt also reports the pointer over a visible row; a leave event
    // always ends the hovering.
    d->setHovered(underMouse() && isVisible());
}

void PlaylistItem::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->setHovered(false);
}

void PlaylistItem::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!d->selected)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(d->dotColor);
    // Cut to an integer first and doubled after, so the size is even and h / 2 is exact: a radius
    // of 5.6 gives 10, not 11.
    int const w = 2 * static_cast<int>(4_dpx);
    int const h = 2 * static_cast<int>(4_dpy);
    // Centred on the title rather than on the row, which also holds the seek bar below the title
    // while selected.
    int const centreY = d->titleLabel->mapTo(this, d->titleLabel->rect().center()).y();
    painter.drawEllipse(QRect(20_dpx, centreY - h / 2, w, h));
}

} // namespace ui::tools::audio

#include "moc_playlist_item.cpp"
