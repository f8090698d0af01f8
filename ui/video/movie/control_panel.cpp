/*
 * Builds and runs the playback bar at the bottom edge of its parent: a progress slider above a row
 * of buttons, a volume slider and a time label. Clicks and volume moves leave as signals, and the
 * owner answers by pushing new state in through the setters. Mute and volume show at once; the
 * other setters only store a value, which appears when the matching update method is called. The
 * bar does not follow its parent's size by itself, so updatePosition() has to be called after a
 * resize, a change of playlist mode or a change of the volume slider's visibility.
 */
#include "ui/video/movie/control_panel.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/helpers/dpi.h"
#include "ui/tools/common/progress_slider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace ui::video::movie {

using ui::helpers::considerDpiX;
using ui::helpers::considerDpiY;

// Negative times count as zero and part seconds are dropped. Hours appear only from one hour on
// and are not padded: 65000 ms gives 01:05, 3661000 ms gives 1:01:01.
QString movieTimeText(qint64 milliseconds)
{
    qint64 const seconds = std::max<qint64>(milliseconds, 0) / 1000;
    qint64 const hours = seconds / 3600;
    int const minutes = int(seconds / 60 % 60);
    int const rest = int(seconds % 60);
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

namespace {

QString const zeroTime = QStringLiteral("00:00:00");

// A container of the button row, centred in its row, holding one control.
QWidget* container(QWidget* panel, QString const& name, QWidget* content, QMargins const& margins)
{
    auto* const box = new QWidget(panel);
    box->setObjectName(name);
    auto* const layout = new QHBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    // The controls are made without a parent; from here the box owns them, and the panel owns the
    // box.
    content->setParent(box);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    return box;
}

} // namespace

// Holds the child widgets and the state the owner pushed in. The widgets belong to the panel
// through Qt's parent chain, so the raw pointers here own nothing. Being a QObject, it also ends
// its own connections when it goes, which is before the panel's children are deleted.
class ControlPanel::Impl : public QObject
{
public:
    Impl(ControlPanel* panel, std::shared_ptr<ui::common::theme::Theme> theme) : panel(panel), theme(std::move(theme))
    {}

    ui::controls::IconedButton* button(QString const& icon)
    {
        auto* const made = new ui::controls::IconedButton(icon, theme, nullptr);
        made->setFixedSize(considerDpiX(16), considerDpiY(16));
        return made;
    }

    void build()
    {
        // At equal scale in both directions 44 is the sum of 8 margin, 4 track, 8 gap, 16 button
        // row and 8 margin. A change to one of these heights has to be carried into layOut(),
        // which sets the height again.
        panel->setFixedHeight(considerDpiY(44));

        slider = new ui::tools::common::ProgressSlider(theme, nullptr);
        slider->setTrackThickness(considerDpiY(4));
        slider->setContentsMargins(0, 0, 0, 0);
        slider->setFixedHeight(considerDpiY(4));
        progress = new QWidget(panel);
        progress->setObjectName(QStringLiteral("progress"));
        auto* const progressLayout = new QHBoxLayout(progress);
        progressLayout->setSpacing(0);
        progressLayout->setContentsMargins(0, 0, 0, considerDpiX(8));
        slider->setParent(progress);
        progressLayout->addWidget(slider, 1);

        QMargins const rightGap(0, 0, considerDpiX(8), 0);
        previous = button(QStringLiteral("tools/presets/back"));
        previousBox = container(panel, QStringLiteral("previous"), previous, rightGap);
        play = button(QStringLiteral("tools/presets/play_pause"));
        playBox = container(panel, QStringLiteral("play"), play, rightGap);
        next = button(QStringLiteral("tools/presets/forward"));
        nextBox = container(panel, QStringLiteral("next"), next, rightGap);
        repeat = button(QStringLiteral("video/layer/controls/repeat"));
        repeatBox = container(panel, QStringLiteral("repeat"), repeat, rightGap);
        volume = button(QStringLiteral("audio_volume"));
        volumeBox = container(panel, QStringLiteral("volume"), volume, QMargins());

        volumeSlider = new ui::controls::Slider(theme, true, false, nullptr);
        volumeSlider->setFixedSize(considerDpiX(52), considerDpiY(14));
        volumeSliderBox =
            container(panel, QStringLiteral("volume_slider"), volumeSlider, QMargins(considerDpiX(4), 0, 0, 0));
        // Starts closed. Only setVolumeBarVisibility() opens it; layOut() can close it but never
        // open it.
        volumeSliderBox->hide();

        time = new ui::controls::PlainText(QStringLiteral("%1/%2").arg(zeroTime, zeroTime), nullptr);
        time->setFixedHeight(considerDpiY(16));
        time->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        timeBox = container(panel, QStringLiteral("time"), time, QMargins(considerDpiX(8), 0, considerDpiX(8), 0));

        auto* const outer = new QVBoxLayout(panel);
        outer->setContentsMargins(considerDpiX(8), considerDpiY(8), considerDpiX(8), considerDpiY(8));
        outer->setSpacing(0);
        auto* const progressRow = new QHBoxLayout();
        progressRow->setContentsMargins(0, 0, 0, 0);
        progressRow->setSpacing(0);
        progressRow->addWidget(progress, 1, Qt::AlignTop);
        auto* const buttonRow = new QHBoxLayout();
        buttonRow->setContentsMargins(0, 0, 0, 0);
        buttonRow->setSpacing(0);
        for (QWidget* const box : {previousBox, playBox, nextBox, volumeBox, volumeSliderBox, timeBox})
            buttonRow->addWidget(box, 0, Qt::AlignCenter);
        buttonRow->addStretch(1);
        buttonRow->addWidget(repeatBox, 0, Qt::AlignCenter);
        outer->addLayout(progressRow);
        outer->addLayout(buttonRow);

        // Queued, so that the label is written after the slots connected directly to the same
        // release have run. The label reads the stored position, not the slider, and such a slot
        // may have just set it.
        connect(slider, &ui::tools::common::IProgressSlider::sliderReleased, panel, &ControlPanel::updateTimeLabel,
                Qt::QueuedConnection);
        // Clicks are only passed on. Nothing here changes the paused, looping or muted state; that
        // waits for the owner's setters.
        connect(previous, &ui::controls::IconedButton::clicked, panel, &IControlPanel::prevButtonClicked);
        connect(play, &ui::controls::IconedButton::clicked, panel, &IControlPanel::playButtonClicked);
        connect(next, &ui::controls::IconedButton::clicked, panel, &IControlPanel::nextButtonClicked);
        connect(repeat, &ui::controls::IconedButton::clicked, panel, &IControlPanel::repeatButtonClicked);
        connect(volume, &ui::controls::IconedButton::clicked, panel, &IControlPanel::volumeButtonClicked);
        connect(volume, &ui::controls::IconedButton::stateChanged, this, &Impl::onVolumeButtonState);
        connectVolumeSlider();
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::applyTheme);
        applyTheme();
        applyRepeatToolTip();
    }

    void connectVolumeSlider()
    {
        volumeConnection = connect(volumeSlider, &QSlider::valueChanged, this, [this] {
            if (movingSlider)
                return;
            // Stored before the signal goes out, so an owner that answers with setVolume() and the
            // same value falls under its threshold and does not move the slider under the user's
            // hand.
            volumeValue = float(volumeSlider->valueF());
            emit panel->volumeChanged();
        });
    }

    void applyTheme()
    {
        // Without a theme the colours and the font stay as they are.
        if (!theme)
            return;
        background = theme->header().normal(0);
        time->setFont(theme->textFont());
        time->setTextColor(theme->text().normal(0));
        panel->update();
    }

    // A mode outside 0 to 2 gives an empty text and so no tooltip, although
    // updateRepeatButtonState() shows such a mode like mode 0.
    QString repeatText() const
    {
        switch (loopingMode) {
        case 0:
            return QCoreApplication::translate("Mix", "Repeat");
        case 1:
            return QCoreApplication::translate("VideoPlaylist", "Item Repeat");
        case 2:
            return QCoreApplication::translate("VideoPlaylist", "Don't repeat");
        default:
            return {};
        }
    }

    void applyRepeatToolTip() { repeat->setToolTip(repeatText()); }

    void refreshVolumeView()
    {
        // Muting shows the slider at zero but leaves volumeValue alone: with 0.6 stored the slider
        // drops to 0 and returns to 0.6 on unmuting.
        moveSlider(muted ? 0.0 : volumeValue);
        volume->activateState(muted ? 0 : 1);
    }

    // The slider shows a volume the player reports; only the user's moves are reported back, so that the slider's
    // steps do not round the player's own volume.
    void moveSlider(double fraction)
    {
        // The plain flag is enough because valueChanged reaches the lambda directly, before
        // setValueF() returns.
        movingSlider = true;
        volumeSlider->setValueF(fraction);
        movingSlider = false;
    }

    void onVolumeButtonState()
    {
        ui::common::VisualState const state = volume->currentState().visualState();
        // A press counts as hovering, so pressing and releasing the button under the pointer does
        // not report a leave and a new entry. The owner hears only real changes.
        bool const hovered = state == ui::common::VisualState::hover || state == ui::common::VisualState::pressed;
        if (hovered == volumeHovered)
            return;
        volumeHovered = hovered;
        emit panel->hoveredVolumeButton(hovered);
    }

    // What the available width leaves room for; the play button always shows.
    void layOut()
    {
        QWidget const* const parent = panel->parentWidget();
        int const w = parent ? parent->width() : 0;
        int const h = parent ? parent->height() : 0;
        // 3 units stay free on each side, and the bar never gets narrower than 30. At scale 1 a
        // parent 200 wide leaves 194: in playlist mode that shows previous, next and time but not
        // repeat, otherwise both time and repeat. Without a parent the width is 30 and only the
        // play button is left.
        int const available = std::max(w - 2 * considerDpiX(3), considerDpiX(30));
        auto const below = [available](int units) { return available < considerDpiX(units); };

        bool showPrevNext = false;
        bool showVolume = true;
        bool showTime = false;
        bool showRepeat = false;
        // The slider keeps its visibility unless a cell names it hidden.
        bool hideSlider = false;
        // The limits rise, so the first match decides, and an empty branch means the defaults
        // stand: play and volume show, and the slider stays as it was. Previous and next are not
        // touched outside playlist mode; updatePrevNextButtonsState() hides them.
        if (!playlistMode) {
            if (below(50)) {
                showVolume = false;
                hideSlider = true;
            } else if (below(90)) {
                hideSlider = true;
            } else if (below(140)) {
            } else if (below(170)) {
                showTime = true;
            } else {
                showTime = true;
                showRepeat = true;
            }
        } else {
            if (below(50)) {
                showVolume = false;
                hideSlider = true;
            } else if (below(90)) {
                hideSlider = true;
            } else if (below(110)) {
            } else if (below(144)) {
                // Previous and next give way to an open volume slider.
                hideSlider = false;
                // isHidden() asks for the slider box's own flag, so the answer holds even while
                // the panel is not on screen. At 120 units an open slider takes the place of both
                // buttons, and they return on the next layout after it closes.
                showPrevNext = volumeSliderBox->isHidden();
            } else if (below(190)) {
                showPrevNext = true;
            } else if (below(224)) {
                showPrevNext = true;
                showTime = true;
            } else {
                showPrevNext = true;
                showTime = true;
                showRepeat = true;
            }
            previousBox->setVisible(showPrevNext);
            nextBox->setVisible(showPrevNext);
        }
        playBox->show();
        volumeBox->setVisible(showVolume);
        // One way only: a slider closed for lack of room stays closed when the bar grows again.
        if (hideSlider)
            volumeSliderBox->hide();
        timeBox->setVisible(showTime);
        repeatBox->setVisible(showRepeat);

        // A parent lower than 76 units loses the progress row, and the bar shrinks by that row's
        // 12 units, 4 of track and 8 of gap, from 44 to 32.
        bool const low = h < considerDpiY(76);
        progress->setVisible(!low);
        int const height = low ? considerDpiY(32) : considerDpiY(44);
        panel->setFixedSize(available, height);
        // Centred, 3 units above the parent's bottom edge: at scale 1 a parent of 200 by 100 puts
        // a bar of 194 by 44 at (3, 53).
        panel->move((w - available) / 2, h - height - considerDpiY(3));
    }

    ControlPanel* const panel;
    std::shared_ptr<ui::common::theme::Theme> const theme;
    QWidget* progress = nullptr;
    ui::tools::common::ProgressSlider* slider = nullptr;
    QWidget* previousBox = nullptr;
    ui::controls::IconedButton* previous = nullptr;
    QWidget* playBox = nullptr;
    ui::controls::IconedButton* play = nullptr;
    QWidget* nextBox = nullptr;
    ui::controls::IconedButton* next = nullptr;
    QWidget* repeatBox = nullptr;
    ui::controls::IconedButton* repeat = nullptr;
    QWidget* volumeBox = nullptr;
    ui::controls::IconedButton* volume = nullptr;
    QWidget* volumeSliderBox = nullptr;
    ui::controls::Slider* volumeSlider = nullptr;
    QWidget* timeBox = nullptr;
    ui::controls::PlainText* time = nullptr;
    QColor background;
    QMetaObject::Connection volumeConnection;

    int loopingMode = 0;
    unsigned int duration = 0;
    float position = 0.0f;
    float volumeValue = 0.0f;
    bool playlistMode = false;
    bool paused = false;
    bool muted = false;
    bool volumeHovered = false;
    // True only while moveSlider() runs; it marks the slider's change as not the user's.
    bool movingSlider = false;
};

ControlPanel::ControlPanel(std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent)
    : IControlPanel(parent), d(std::make_unique<Impl>(this, std::move(theme)))
{
    // Kept out of Impl's constructor, since the panel's own methods reach everything through d,
    // which is not set until that constructor has finished.
    d->build();
}

ControlPanel::~ControlPanel() = default;

// Takes effect through updatePrevNextButtonsState() and then updatePosition(), in that order: the
// first shows both buttons whatever the width, the second hides them again where there is no room.
void ControlPanel::setIsPlaylistMode(bool playlistMode)
{
    d->playlistMode = playlistMode;
}

void ControlPanel::setIsPaused(bool paused)
{
    d->paused = paused;
}

void ControlPanel::setActivatedSourceDuration(unsigned int duration)
{
    d->duration = duration;
}

void ControlPanel::setPlaybackPosition(float position)
{
    d->position = position;
}

void ControlPanel::setLoopingMode(int mode)
{
    d->loopingMode = mode;
}

void ControlPanel::setIsMuted(bool muted)
{
    if (muted == d->muted)
        return;
    d->muted = muted;
    d->refreshVolumeView();
}

void ControlPanel::setVolume(float volume)
{
    // Changes too small to see are dropped: from 0.5 a report of 0.5004 is ignored and 0.502 is
    // taken. The comparison is with the stored value, so a slow drift still gets through once it
    // adds up.
    if (std::abs(volume - d->volumeValue) < 0.001f)
        return;
    d->volumeValue = volume;
    d->refreshVolumeView();
}

void ControlPanel::setVolumeBarVisibility(bool visible)
{
    d->volumeSliderBox->setVisible(visible);
}

void ControlPanel::updatePosition()
{
    d->layOut();
}

void ControlPanel::updatePrevNextButtonsState()
{
    d->previousBox->setVisible(d->playlistMode);
    d->nextBox->setVisible(d->playlistMode);
}

void ControlPanel::updatePlayButtonState()
{
    d->play->activateState(d->paused ? 0 : 1);
}

void ControlPanel::updateTimeLabel()
{
    // The position is a fraction of the duration, which is in milliseconds: 120000 at 0.25 gives
    // 30000, shown as 00:30/02:00.
    qint64 const current = qint64(float(d->duration) * d->position);
    QString const text = QStringLiteral("%1/%2").arg(movieTimeText(current), movieTimeText(qint64(d->duration)));
    // The row is laid out again only when the number of characters changes, as from the initial 17
    // to the 11 of a movie under an hour, not at every tick.
    bool const resized = text.size() != d->time->text().size();
    d->time->setText(text);
    if (resized && layout()) {
        d->time->updateGeometry();
        layout()->activate();
    }
}

void ControlPanel::updateRepeatButtonState()
{
    d->repeat->activateState(d->loopingMode == 2 ? 2 : d->loopingMode == 1 ? 1 : 0);
    d->applyRepeatToolTip();
}

QPointer<ui::tools::common::IProgressSlider> ControlPanel::getProgressSlider()
{
    // The panel keeps ownership; the guarded pointer turns null once the slider is deleted with
    // it.
    return d->slider;
}

float ControlPanel::getVolumeSliderValue() const
{
    // Reads what the slider shows, which is 0 while muted, not the volume kept for unmuting.
    return float(d->volumeSlider->valueF());
}

bool ControlPanel::getIsMuted() const
{
    return d->muted;
}

QString ControlPanel::timeText() const
{
    return d->time->text();
}

QString ControlPanel::repeatToolTip() const
{
    // Made from the stored mode, so it is current even before updateRepeatButtonState() has
    // refreshed the button.
    return d->repeatText();
}

void ControlPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(d->background);
    painter.drawRoundedRect(QRectF(rect()), considerDpiX(6.0), considerDpiY(6.0));
}

void ControlPanel::leaveEvent(QEvent* event)
{
    // Qt does not send this when the pointer moves onto one of the panel's child widgets, so the
    // signal means that the whole bar was left.
    emit mouseLeavedWidget();
    IControlPanel::leaveEvent(event);
}

void ControlPanel::changeEvent(QEvent* event)
{
    // The repeat tooltip is the one translated text here; the time label holds only digits and
    // separators.
    if (event->type() == QEvent::LanguageChange)
        d->applyRepeatToolTip();
    IControlPanel::changeEvent(event);
}

} // namespace ui::video::movie

#include "moc_control_panel.cpp"
#include "moc_i_control_panel.cpp"
