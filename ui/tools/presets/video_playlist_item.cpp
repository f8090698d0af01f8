/*
 * Builds one playlist row and keeps it in step with the layers facade. The facade's reports reach
 * Impl through signals filtered by layer, and for item changes also by item; Impl then re-reads
 * the facade and updates the child widgets. User input goes the other way: the slider, the page
 * buttons, the properties button and the menu act straight from Impl, while presses, drags, double
 * clicks and removal leave as signals of the row. The selected and hovered flags, together with
 * the paging adapter, decide which widgets show, and refreshLook() is the one place that applies
 * them.
 */
#include "ui/tools/presets/video_playlist_item.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/drag_and_drop.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/presets/layer_buttons.h"
#include "ui/tools/presets/pageable_adapter.h"
#include "ui/video/playlist/menu.h"

#include "libcore/log/log_wrapper.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTime>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace ui::tools::presets {

namespace {

// The source icons come as one list indexed by kind, led by the playlist's own picture.
QString const sourceIcons = QStringLiteral("tools/presets/sources");

// Index 0 is the playlist's own picture, so a kind is shifted by one: kind 0 gives 1, kind 2 gives
// 3. A row without a known item falls back to 1, the same icon as kind 0.
int sourceIconIndex(std::optional<core::facade::PlaylistItem> const& item)
{
    return item ? static_cast<int>(item->kind) + 1 : 1;
}

// Slider steps for the whole item. The playback position is multiplied by this and truncated, so
// 0.25 becomes 2500. updateTimeLabel() divides by the slider's maximum, which is this same number.
int const sliderRange = 10000;

// What a user's gesture sets off in the engine or in a dialog must not escape the event handler that started it.
template <class F> void rowGuarded(char const* what, F&& work)
{
    // A failure is logged under the name of the gesture and the row carries on. An exception
    // leaving a slot would otherwise travel into Qt's event loop, which does not support that.
    try {
        work();
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << what << " failed: " << error.what();
    }
}

} // namespace

// The row's state and child widgets. It is built while the row's d pointer is still unset, so its
// constructor uses the row only as a plain parent widget and calls none of the row's own methods
// that read d.
class VideoPlaylistItem::Impl : public ui::WidgetImplBase
{
public:
    Impl(VideoPlaylistItem* row, int itemId, core::facade::Facades* core, int layerId,
         VideoPlaylistConfig const& config)
        : row(row), config(config), itemId(itemId), core(core), layers(core ? &core->layers() : nullptr),
          layerId(layerId)
    {
        // Read before the widgets are made, because the icon and the name take their first content
        // from it. It stays empty without a facade or when the facade has no such item.
        if (layers)
            info = layers->playlistItem(layerId, itemId);

        icon = new ui::controls::SvgIconWidget(sourceIcons, row);
        icon->setObjectName(QStringLiteral("itemIcon"));
        icon->setState(ui::common::State(sourceIconIndex(info), ui::common::VisualState::normal));

        nameLabel = new ui::controls::PlainText(row);
        nameLabel->setObjectName(QStringLiteral("itemName"));
        nameLabel->setElidedText(true);
        nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (info)
            nameLabel->setText(info->name);

        slider = new ui::controls::Slider(Qt::Horizontal, false, false, row);
        slider->setObjectName(QStringLiteral("itemPosition"));
        slider->setRange(0, sliderRange);
        // Set before the valueChanged handlers are connected further down, so this first value
        // runs neither the seek nor the time label code.
        slider->setValue(static_cast<int>(position() * sliderRange));
        QSizeF const handle(ui::helpers::considerDpiX(8.0), ui::helpers::considerDpiY(8.0));
        slider->setHandleStatesSize(QSizeF(0, 0), handle, handle);

        timeLabel = new ui::controls::PlainText(row);
        timeLabel->setObjectName(QStringLiteral("itemTime"));
        timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

        pageButtons = new QWidget(row);
        pageButtons->setObjectName(QStringLiteral("itemPageButtons"));
        auto* const pageLayout = new QHBoxLayout(pageButtons);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(8_dpx);
        backButton = new ui::controls::IconedButton(QStringLiteral("tools/presets/back"), pageButtons);
        forwardButton = new ui::controls::IconedButton(QStringLiteral("tools/presets/forward"), pageButtons);
        pageLayout->addWidget(backButton);
        pageLayout->addWidget(forwardButton);
        connect(backButton, &ui::controls::BaseButton::clicked, this,
                [this] { rowGuarded("paging back", [this] { onNavigationBackClicked(); }); });
        connect(forwardButton, &ui::controls::BaseButton::clicked, this,
                [this] { rowGuarded("paging on", [this] { onNavigationForwardClicked(); }); });

        if (config.showPropertiesButton) {
            propertiesButton = new PropertiesButton(row);
            propertiesButton->setObjectName(QStringLiteral("itemProperties"));
            // Queued, so the dialog opens after the button has finished handling its click rather
            // than from inside that handling.
            connect(
                propertiesButton, &ui::controls::BaseButton::clicked, this,
                [this] { rowGuarded("the source properties", [this] { onSettingClicked(); }); }, Qt::QueuedConnection);
        }
        removeButton = new ui::controls::IconedButton(QStringLiteral("common_delete_hover"), row);
        removeButton->setObjectName(QStringLiteral("itemRemove"));
        // Signal to signal: the row does not remove itself. Whoever listens to the row decides
        // what happens to the item.
        connect(removeButton, &ui::controls::BaseButton::clicked, row, &VideoPlaylistItem::removeButtonClicked);
        if (config.showMenuButton) {
            moreButton = new ui::controls::IconedButton(QStringLiteral("tools/presets/more"), row);
            moreButton->setObjectName(QStringLiteral("itemMore"));
            connect(moreButton, &ui::controls::BaseButton::clicked, this,
                    [this] { rowGuarded("the item menu", [this] { onMenuButtonClicked(); }); });
        }

        // Must follow the creation of the widgets, since the two optional buttons are placed only
        // if they exist by now, and must precede applySelected(), which changes the margins of the
        // layout made here.
        buildLayout();

        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
        // The signal reports only later changes, so the first fonts and dot colour are fetched by
        // a direct call.
        onThemeChanged();

        if (layers) {
            connect(
                layers, &core::facade::Layers::sourceChanged, this,
                [this](int changed) {
                    // Written with this-> because the bare name would mean the constructor's
                    // parameter, which the lambda does not capture.
                    if (changed == this->layerId)
                        playerCurrentSourceChanged();
                },
                Qt::QueuedConnection);
            // The facade reports on this thread already, as queued as the player's own report would be.
            connect(layers, &core::facade::Layers::playbackPositionChanged, this, [this](int changed, double) {
                if (changed == this->layerId)
                    playbackPositionChanged();
            });
            // The report names both layer and item, and both must match: each row of the view
            // hears about every item, but re-reads only its own.
            connect(
                layers, &core::facade::Layers::playlistItemChanged, this,
                [this](int changed, int item) {
                    if (changed == this->layerId && item == this->itemId)
                        itemChanged();
                },
                Qt::QueuedConnection);
        }
        // Both handlers hear every change of value, whether it came from the user or from
        // setValue(). The first one sorts out which changes may seek; the second updates the text
        // in either case.
        connect(slider, &QSlider::valueChanged, this,
                [this] { rowGuarded("seeking", [this] { playbackPositionSelected(); }); });
        connect(slider, &QSlider::valueChanged, this, [this](int value) { updateTimeLabel(value); });

        applySelected();
        retranslateUI();
    }

    // Gives 0.0 when there is no facade or it has no position for the layer, so callers can scale
    // the result without a check.
    double position() const
    {
        std::optional<double> const at = layers ? layers->playbackPosition(layerId) : std::nullopt;
        return at.value_or(0.0);
    }

    // Puts icon, name, buttons and time on one line with the slider below. The stretch after the
    // name pushes the rest to the right edge. The name line gets stretch factor 1 beside the icon,
    // so it takes the spare width.
    void buildLayout()
    {
        outer = new QVBoxLayout(row);
        outer->setContentsMargins(config.indented ? 37_dpx : 13_dpx, 8_dpy, 13_dpx, 8_dpy);
        outer->setSpacing(5_dpy);
        auto* const line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        line->addWidget(icon);
        auto* const text = new QHBoxLayout;
        text->setContentsMargins(3_dpx, 0, 3_dpx, 0);
        text->setSpacing(0);
        text->setAlignment(Qt::AlignVCenter);
        text->addWidget(nameLabel);
        text->addStretch();
        text->addWidget(pageButtons);
        text->addSpacing(2_dpx);
        text->addWidget(timeLabel);
        if (propertiesButton) {
            text->addWidget(propertiesButton);
            text->addSpacing(8_dpx);
        }
        text->addWidget(removeButton);
        if (moreButton)
            text->addWidget(moreButton);
        line->addLayout(text, 1);
        outer->addLayout(line);
        outer->addWidget(slider);
    }

    // Applies the selected flag, so the flag must be set before the call. The slider exists on
    // screen only in the selected row; it gets the current position as it appears, and the bottom
    // margin shrinks from 8 to 5 scaled pixels to make up for part of its height.
    void applySelected()
    {
        QMargins margins = outer->contentsMargins();
        if (selected) {
            margins.setBottom(5_dpy);
            slider->show();
            slider->setValue(static_cast<int>(position() * sliderRange));
        } else {
            margins.setBottom(8_dpy);
            slider->hide();
        }
        outer->setContentsMargins(margins);
        refreshLook();
        row->update();
    }

    // Derives icon state, text colours and visibility from the flags. Selection wins over hover
    // for the colours, but hover still decides the buttons: a row both selected and hovered has
    // the pressed look, shows the remove button and, if configured, the properties button, and
    // hides the time. Change a flag first, then call this.
    void refreshLook()
    {
        ui::common::VisualState const look = selected  ? ui::common::VisualState::pressed
                                             : hovered ? ui::common::VisualState::hover
                                                       : ui::common::VisualState::normal;
        icon->setState(ui::common::State(sourceIconIndex(info), look));
        if (auto const theme = ui::common::currentTheme()) {
            QColor const color = theme->text().color(ui::common::State(0, look));
            nameLabel->setTextColor(color);
            timeLabel->setTextColor(color);
        }
        // Paging needs an adapter as well as the pointer. Without one the buttons stay hidden,
        // even under the pointer.
        pageButtons->setVisible(hovered && adapter);
        removeButton->setVisible(hovered);
        timeLabel->setVisible(selected && !hovered);
        if (propertiesButton)
            propertiesButton->setVisible(selected && hovered);
        if (moreButton)
            moreButton->setVisible(true);
    }

    void setHovered(bool on)
    {
        // An unchanged state returns early, which spares the restyling and the repaint.
        if (hovered == on)
            return;
        hovered = on;
        refreshLook();
        row->update();
    }

    // Without a current theme the fonts and dot colour stay as they were. The dot colour is kept
    // in a field because paintEvent() reads it on each paint of the dot.
    void onThemeChanged()
    {
        if (auto const theme = ui::common::currentTheme()) {
            QFont font = theme->textFont();
            font.setPixelSize(12_dpy);
            nameLabel->setFont(font);
            timeLabel->setFont(font);
            dotColor = theme->accent().color(ui::common::State(0, ui::common::VisualState::normal));
        }
        refreshLook();
        row->update();
    }

    void retranslateUI() override
    {
        removeButton->setToolTip(QCoreApplication::translate("Mix", "Remove"));
        backButton->setToolTip(QCoreApplication::translate("Mix", "Previous page"));
        forwardButton->setToolTip(QCoreApplication::translate("Mix", "Next page"));
    }

    // The paging follows the source the player switched to when it plays this row's item.
    void playerCurrentSourceChanged()
    {
        // The report names only the layer, so the row asks which item is active and returns unless
        // it is its own. This is the only place that sets the adapter: a new row has none until
        // such a report arrives for its item.
        std::optional<core::facade::LayerInfo> const shown = layers ? layers->layer(layerId) : std::nullopt;
        if (!shown || !info || shown->activeItem != itemId)
            return;
        adapter = createAdapterFrom(layers, layerId);
        refreshLook();
    }

    // The item was renamed, or its colour or duration changed: the row shows its name and kind anew.
    void itemChanged()
    {
        // An item that can no longer be found leaves the row as it was, with the last name and
        // icon it knew.
        std::optional<core::facade::PlaylistItem> const changed = layers->playlistItem(layerId, itemId);
        if (!changed)
            return;
        info = changed;
        nameLabel->setText(info->name);
        refreshLook();
    }

    // When this changes the value, the valueChanged handlers run too: the time label follows, and
    // playbackPositionSelected() does nothing unless the slider is being held.
    void playbackPositionChanged() { slider->setValueF(position()); }

    // Only the user's hand on the slider seeks; the program's own moves of it never do.
    void playbackPositionSelected()
    {
        if (layers && slider->isSliderDown())
            layers->setPlaybackPosition(layerId, slider->valueF());
    }

    // Scales the active item's duration by the slider's share of its range: 90000 ms at value 2500
    // of 10000 is 22500 ms, shown as "00:22". An unknown duration counts as 0 and shows "00:00".
    void updateTimeLabel(int value)
    {
        std::optional<qint64> const known = layers ? layers->activeItemDuration(layerId) : std::nullopt;
        qint64 const duration = known.value_or(0);
        auto const ms = static_cast<int>(double(duration) * (double(value) / double(slider->maximum())));
        timeLabel->setText(QTime(0, 0).addMSecs(ms).toString(QStringLiteral("mm:ss")));
    }

    void onNavigationBackClicked()
    {
        if (adapter)
            adapter->back();
    }

    void onNavigationForwardClicked()
    {
        if (adapter)
            adapter->forward();
    }

    void onSettingClicked() { ui::video::playlist::showSourceProperties(core, layerId); }

    // A row without a known item opens no menu. The menu appears at the centre of the button,
    // converted to screen coordinates, and exec() holds this call until it closes.
    void onMenuButtonClicked()
    {
        if (!info)
            return;
        QPointer<ui::controls::IconedButton> const button = moreButton;
        ui::video::playlist::Menu menu(core, layerId, itemId, row);
        menu.exec(button->mapToGlobal(button->rect().center()));
    }

    VideoPlaylistItem* const row;
    VideoPlaylistConfig const config;
    int const itemId;
    core::facade::Facades* const core;
    // Guarded: the row may outlive a facade in a test that takes its engine down first.
    QPointer<core::facade::Layers> const layers;
    int const layerId;
    // The item as the row shows it; nothing for an item the playlist did not list when the row was made.
    std::optional<core::facade::PlaylistItem> info;
    // Turns the pages of the current source; null as long as there is nothing for this row to
    // page.
    std::shared_ptr<PageableAdapter> adapter;
    bool selected = false;
    bool hovered = false;
    // True from a left press until the release, the start of a drag, or a move without the button.
    // pressPosition has meaning only while this is true.
    bool leftPressed = false;
    QPoint pressPosition;
    QColor dotColor;

    // The widgets below are children of the row, which deletes them through Qt's parent ownership;
    // these pointers only refer to them. propertiesButton and moreButton stay null when the
    // configuration leaves them out, so test them before use.
    QVBoxLayout* outer = nullptr;
    ui::controls::SvgIconWidget* icon = nullptr;
    ui::controls::PlainText* nameLabel = nullptr;
    ui::controls::PlainText* timeLabel = nullptr;
    ui::controls::Slider* slider = nullptr;
    QWidget* pageButtons = nullptr;
    ui::controls::IconedButton* backButton = nullptr;
    ui::controls::IconedButton* forwardButton = nullptr;
    PropertiesButton* propertiesButton = nullptr;
    ui::controls::IconedButton* removeButton = nullptr;
    ui::controls::IconedButton* moreButton = nullptr;
};

VideoPlaylistItem::VideoPlaylistItem(int itemId, core::facade::Facades* core, int layerId,
                                     VideoPlaylistConfig const& config, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, itemId, core, layerId, config))
{}

// Defined here, where Impl is a complete type, because the unique_ptr needs that to delete it.
VideoPlaylistItem::~VideoPlaylistItem() = default;

void VideoPlaylistItem::setSelected(bool selected)
{
    if (d->selected == selected)
        return;
    // Stored before applySelected(), which reads the field rather than taking an argument.
    d->selected = selected;
    d->applySelected();
}

bool VideoPlaylistItem::isSelected() const
{
    return d->selected;
}

int VideoPlaylistItem::itemId() const
{
    return d->itemId;
}

// Draws the dot only for a selected row in an indented list. It starts at 20 scaled pixels, inside
// the left margin of 37 that buildLayout() leaves for such rows.
void VideoPlaylistItem::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!d->selected || !d->config.indented)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(d->dotColor);
    // Doubling the truncated half keeps the size even, so h / 2 is exact: with h = 8 and the
    // centre at 20 the dot starts at 16.
    int const w = 2 * static_cast<int>(4_dpx);
    int const h = 2 * static_cast<int>(4_dpy);
    // Centred on the name, not on the row, because the visible slider makes a selected row taller
    // below the name.
    int const centreY = d->nameLabel->mapTo(this, d->nameLabel->rect().center()).y();
    painter.drawEllipse(QRect(20_dpx, centreY - h / 2, w, h));
}

void VideoPlaylistItem::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    // An enter event that reaches a hidden row does not count as hover.
    d->setHovered(isVisible());
}

void VideoPlaylistItem::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->setHovered(false);
}

// Remembers where a left press began, for mouseMoveEvent() to measure from. The signal goes out
// last, so nothing here touches the row after its listeners have run.
void VideoPlaylistItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    d->leftPressed = true;
    d->pressPosition = event->pos();
    emit pressed(event->modifiers());
}

void VideoPlaylistItem::mouseMoveEvent(QMouseEvent* event)
{
    // A drag swallows the release, so a press is good for one drag only and needs the button still held.
    if (!(event->buttons() & Qt::LeftButton))
        d->leftPressed = false;
    if (d->leftPressed && ui::helpers::needStartDrag(d->pressPosition, event->pos())) {
        // Cleared before the signal, so moves that arrive while the listener runs the drag cannot
        // start a second one.
        d->leftPressed = false;
        emit dragByMouse();
    }
}

void VideoPlaylistItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        d->leftPressed = false;
}

// Qt sends the second press of a double click here instead of to mousePressEvent(), so a double
// click emits pressed() once and does not arm a drag.
void VideoPlaylistItem::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}

} // namespace ui::tools::presets

#include "moc_video_playlist_item.cpp"
