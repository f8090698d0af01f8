/*
 * Implements the rows of a sound mixer: a shared base with name, volume slider, level meter and
 * hover buttons, and three kinds of it for a microphone, the audio player and a layer. A user's
 * act goes through virtual methods such as mute() or applyVolume() to a facade; the facade's
 * signal comes back and the kind calls setMuteState() or showVolume(), so the row shows what was
 * reported. Levels are polled by a timer instead. The base is built before a kind's own data
 * exists, so the kinds load their first state in their own constructors.
 */
#include "ui/tools/audio/audio_source.h"

#include "core/facade/audio.h"
#include "core/facade/audio_player.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/frame_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/video_layer_name_wrapper.h"
#include "ui/tools/audio/energy_bar.h"
#include "ui/tools/audio/playlist.h"
#include "ui/tools/presets/layer_buttons.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace ui::tools::audio {

namespace {

using ui::common::State;
using ui::common::VisualState;
using ui::common::types::DPIX;
using ui::common::types::DPIY;

// The context comes with the text because the rows borrow strings translated under several
// contexts, such as Mix, AudioTab and GameOverlayDialog.
QString rowText(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// The meter's range: the engine's level, 0 to 1, in ten-thousandths.
constexpr int kLevelSteps = 10000;

// Hover and pressed count alike: the hover buttons must stay while one of them is being clicked.
bool isActiveLook(VisualState state)
{
    return state == VisualState::hover || state == VisualState::pressed;
}

} // namespace

// Holds the widgets common to the rows and the state they are drawn from. It is a QObject so that
// the connections it receives end with it.
class AudioSource::Impl : public QObject
{
public:
    // Runs while the owner's d is still unset, so nothing here may call an owner method that reads
    // d. The timer and the signals connected below reach such methods later, once the row is
    // complete.
    Impl(AudioSource* owner, QString const& stateIconName, bool withExpandButton) : owner(owner)
    {
        name = new ui::controls::PlainText(owner->header());
        stateIcon = new ui::controls::IconedButton(stateIconName, owner->header());
        stateIcon->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
        stateIcon->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
        energyBar = new EnergyBar(owner->header());
        energyBar->setStepSize(QSize(4, 8));
        energyBar->setStepSpacing(2);
        // The meter and the slider share one scale of 10000 steps, fine enough for both to move
        // smoothly.
        energyBar->setRange(0, kLevelSteps);
        volumeBar = new ui::controls::Slider(true, false, owner->header());
        volumeBar->setOrientation(Qt::Horizontal);
        volumeBar->setRange(0, kLevelSteps);
        volumeBar->setTrackWidth(2);
        connect(volumeBar, &QSlider::valueChanged, this, &Impl::volumeBarMoved);
        properties = new ui::tools::presets::PropertiesButton(owner->header());
        properties->hide();
        connect(properties, &ui::controls::BaseButton::clicked, owner, &AudioSource::propertiesRequested);
        remove = new ui::controls::IconedButton(QStringLiteral("common_delete_hover"), owner->header());
        remove->hide();
        connect(remove, &ui::controls::BaseButton::clicked, owner, &AudioSource::removeRequested);
        more = new ui::controls::IconedButton(QStringLiteral("common_more_hover"), owner->header());
        more->hide();
        connect(more, &ui::controls::BaseButton::clicked, this, &Impl::openMoreMenu);
        // The cast gives the list one element type; a PropertiesButton pointer beside IconedButton
        // pointers would not deduce.
        for (ui::controls::IconedButton* const button :
             {static_cast<ui::controls::IconedButton*>(properties), remove, more, stateIcon}) {
            button->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
            button->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
            // The icons stand on the row's own ground.
            button->setBackgroundColor(ui::common::ColorTable(QColor(Qt::transparent)));
        }
        // The holder keeps its width even with no button in it, so the state icons line up between
        // rows that can expand and rows that cannot.
        expandHolder = new QWidget(owner->header());
        expandHolder->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
        // expand stays null when not asked for; updateBorder() and onStateChanged() test for it.
        if (withExpandButton) {
            expand = new ui::controls::IconedButton(QStringLiteral("common_expand"), expandHolder);
            expand->disableAnimation();
            expand->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
            expand->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
            expand->setBackgroundColor(ui::common::ColorTable(QColor(Qt::transparent)));
            expand->hide();
            connect(expand, &ui::controls::BaseButton::clicked, this, &Impl::expandClicked);
        }
        // Written as this->owner because plain owner here would name the constructor's parameter,
        // which the lambda does not capture. The call is virtual, so a kind can give the icon
        // another action.
        connect(stateIcon, &ui::controls::BaseButton::clicked, this, [this] { this->owner->stateIconClicked(); });
        layOut();
        updateVolumeToolTip();
        remove->setToolTip(rowText("Mix", "Remove"));
        // That is 20 readings a second. The timer runs from the start; the player and layer rows
        // stop it through setMeterRunning() while they have no sound, and the microphone row
        // leaves it running.
        meterTimer.setInterval(50);
        connect(&meterTimer, &QTimer::timeout, this, [this] { this->owner->updateEnergyBar(); });
        meterTimer.start();
        // Queued, so the row reads the theme after the signal's direct receivers have run.
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
        // A double click on the row asks for the properties just as the button does.
        connect(owner, &ui::tools::common::ListItemWidget::doubleClicked, owner, &AudioSource::propertiesRequested);
    }

    // Fills the header from top to bottom: the line with icon, name and hover buttons, then the
    // slider, then the meter. The hover buttons have a layout of their own so that insertButton()
    // can add to it by index.
    void layOut()
    {
        auto* const column = new QVBoxLayout(owner->header());
        column->setContentsMargins(0, int(DPIY(8)), int(DPIX(11)), int(DPIY(8)));
        column->setSpacing(0);

        auto* const top = new QHBoxLayout();
        top->setContentsMargins(0, 0, int(DPIX(5)), 0);
        top->setSpacing(0);
        top->addWidget(expandHolder, 0, Qt::AlignVCenter);
        top->addWidget(stateIcon, 0, Qt::AlignVCenter);
        top->addSpacing(int(DPIX(8)));
        top->addWidget(name, 0, Qt::AlignVCenter);
        top->addStretch(1);
        buttons = new QHBoxLayout();
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(int(DPIX(8)));
        buttons->addWidget(properties, 0, Qt::AlignVCenter);
        buttons->addWidget(remove, 0, Qt::AlignVCenter);
        buttons->addWidget(more, 0, Qt::AlignVCenter);
        top->addLayout(buttons);
        // The hover buttons come and go without moving the name: the row keeps their height.
        top->addSpacing(0);
        column->addLayout(top);
        column->addSpacing(int(DPIY(2)));
        volumeBar->setContentsMargins(int(DPIX(11)), 0, 0, 0);
        column->addWidget(volumeBar);
        column->addSpacing(int(DPIY(8)));
        auto* const meter = new QHBoxLayout();
        meter->setContentsMargins(int(DPIX(16)), 0, int(DPIX(5)), 0);
        meter->addWidget(energyBar);
        column->addLayout(meter);
        int const buttonsHeight = int(DPIY(16));
        for (QWidget* const widget :
             {static_cast<QWidget*>(properties), static_cast<QWidget*>(remove), static_cast<QWidget*>(more)}) {
            // sizePolicy() returns a copy, so the change counts only once it is set back.
            QSizePolicy policy = widget->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            widget->setSizePolicy(policy);
        }
        name->setMinimumHeight(buttonsHeight);
    }

    // Runs for the user's moves and for showVolume() alike. The flag tells them apart, so that a
    // volume reported by the engine is not sent back to it; the tool tip follows in both cases.
    void volumeBarMoved()
    {
        updateVolumeToolTip();
        if (!showingEngineVolume)
            owner->applyVolume(volumeBar->valueF());
    }

    // The percentage is cut, not rounded: 0.756 shows as 75. The last percent sign in the text is
    // literal, since arg() replaces just %1.
    void updateVolumeToolTip()
    {
        volumeBar->setToolTip(rowText("Mix", "Volume %1%").arg(int(volumeBar->valueF() * 100)));
    }

    // The menu is filled anew for each opening, so that entries such as Mute or Unmute and the
    // check marks fit the state at that moment. It opens at the button's top left corner.
    void openMoreMenu()
    {
        ui::controls::menu::Menu menu;
        owner->fillMoreMenu(menu);
        menu.exec(more->mapToGlobal(QPoint()));
    }

    // State 0 is folded and 1 is expanded, so a click in state 0 gives expanded = true and moves
    // to state 1. The button's state is set before updateBorder(), which reads it. There is no
    // null test because the connection is made only when the button exists.
    void expandClicked()
    {
        bool const expanded = expand->activatedStateId() == 0;
        expand->activateState(expanded ? 1 : 0);
        owner->handleExpandButtonClick(expanded);
        updateBorder();
    }

    // The hover border belongs to a row that is neither expanded nor selected. Rows without an
    // expand button return early and leave the header's border alone.
    void updateBorder()
    {
        ui::controls::FrameButton* const frame = owner->header();
        if (!expand)
            return;
        bool const expanded = expand->activatedStateId() == 1;
        frame->setEnabledBorder(!expanded && !owner->isSelected() && isActiveLook(visualState));
    }

    void showMuteState(bool mutedNow)
    {
        // Stored before the theme is looked up, so that a call made without a theme still counts
        // and updateTheme() can draw it later.
        muted = mutedNow;
        more->activateState(muted ? 1 : 0);
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        // Mute outranks selection: a row that is both muted and selected gets the disabled colour.
        VisualState const look =
            muted ? VisualState::disabled : (owner->isSelected() ? VisualState::pressed : VisualState::normal);
        name->setTextColor(theme->text().color(State(0, look)));
        energyBar->setMuted(muted);
    }

    void updateTheme()
    {
        if (auto const theme = ui::common::currentTheme()) {
            QFont font = theme->textFont();
            font.setPixelSize(int(DPIY(12)));
            name->setFont(font);
        }
        // The name's colour comes from the theme as well, so the unchanged mute state is drawn
        // again.
        showMuteState(muted);
    }

    AudioSource* const owner;
    ui::controls::PlainText* name = nullptr;
    ui::controls::IconedButton* stateIcon = nullptr;
    EnergyBar* energyBar = nullptr;
    ui::controls::Slider* volumeBar = nullptr;
    ui::controls::IconedButton* remove = nullptr;
    // False keeps the remove button hidden even on hover, as the layer row needs.
    bool removable = true;
    ui::controls::IconedButton* more = nullptr;
    ui::controls::IconedButton* expand = nullptr;
    ui::tools::presets::PropertiesButton* properties = nullptr;
    QWidget* expandHolder = nullptr;
    QHBoxLayout* buttons = nullptr;
    QTimer meterTimer;
    // The look last reported to onStateChanged(), kept because a click on the expand button has to
    // work out the border between two reports.
    VisualState visualState = VisualState::normal;
    // True only while showVolume() moves the slider; volumeBarMoved() then passes nothing on.
    bool showingEngineVolume = false;
    // What setMuteState showed last: the kinds report every change there, and the base never asks a kind that is
    // still being built.
    bool muted = false;
};

// The base class is given no parent. It is set in the body, once d exists, so that events brought
// by the new parent find d ready.
AudioSource::AudioSource(bool global, QString const& stateIconName, bool withExpandButton, QWidget* parent)
    : ListItemWidget(global, nullptr), d(std::make_unique<Impl>(this, stateIconName, withExpandButton))
{
    setParent(parent);
}

AudioSource::~AudioSource() = default;

// A row counts as active unless its kind says otherwise, as the layer row does.
bool AudioSource::isActive() const
{
    return true;
}

// The three kinds override this to show their own level; the base has none to show.
void AudioSource::updateEnergyBar() {}

ui::controls::PlainText* AudioSource::nameControl() const
{
    return d->name;
}

ui::controls::IconedButton* AudioSource::stateIcon() const
{
    return d->stateIcon;
}

ui::controls::Slider* AudioSource::volumeBar() const
{
    return d->volumeBar;
}

EnergyBar* AudioSource::energyBar() const
{
    return d->energyBar;
}

ui::controls::IconedButton* AudioSource::removeButton() const
{
    return d->remove;
}

ui::controls::IconedButton* AudioSource::moreButton() const
{
    return d->more;
}

ui::controls::IconedButton* AudioSource::propertiesButton() const
{
    return d->properties;
}

ui::controls::IconedButton* AudioSource::expandButton() const
{
    return d->expand;
}

// The index counts within the hover buttons, where properties is first by default. The base does
// not show or hide an inserted button on hover; the kind that adds it must.
void AudioSource::insertButton(int index, ui::controls::IconedButton* button)
{
    d->buttons->insertWidget(index, button, 0, Qt::AlignVCenter);
}

// A kind stores its own muted flag before it calls this, since a listener to muteModeChanged may
// ask isMuted() at once. The signal goes out even if the value is the same as before.
void AudioSource::setMuteState(bool muted)
{
    d->showMuteState(muted);
    updateStateIcon();
    emit muteModeChanged();
}

void AudioSource::setMeterRunning(bool running)
{
    // A repeated call must not restart the interval or clear a running meter.
    if (running == d->meterTimer.isActive())
        return;
    if (running) {
        d->meterTimer.start();
        // Reads a level now instead of waiting out the first 50 ms.
        updateEnergyBar();
    } else {
        d->meterTimer.stop();
        // With the polling stopped the bar would freeze at its last level, so it is cleared.
        showLevel(0.0);
    }
}

// Takes the button away at once when removal is withdrawn. When removal is granted, the button
// waits for the next onStateChanged().
void AudioSource::setRemovable(bool removable)
{
    d->removable = removable;
    if (!removable)
        d->remove->hide();
}

void AudioSource::fillMoreMenu(ui::controls::menu::Menu& menu)
{
    addMenuEntries(menu);
}

// The name's colour and the state icon depend on selection, so both are worked out again here
// although the mute flag has not changed.
void AudioSource::onStateChanged(ui::common::State const& state)
{
    d->visualState = state.visualState();
    d->showMuteState(d->muted);
    bool const shown = isActiveLook(state.visualState());
    d->properties->setVisible(shown);
    d->remove->setVisible(shown && d->removable);
    d->more->setVisible(shown);
    if (d->expand)
        d->expand->setVisible(shown);
    d->updateBorder();
    updateStateIcon();
}

void AudioSource::changeEvent(QEvent* event)
{
    ListItemWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        d->remove->setToolTip(rowText("Mix", "Remove"));
        d->updateVolumeToolTip();
        // The base renews its own two tool tips above; this virtual call lets the kind renew its
        // name and whatever else it translates.
        retranslate();
    }
}

void AudioSource::handleExpandButtonClick(bool) {}

void AudioSource::retranslate() {}

// The icon's states are 0 for muted, 1 for unmuted and 2 for unmuted in a selected row. Mute wins,
// as it does for the name's colour.
void AudioSource::updateStateIcon()
{
    d->stateIcon->activateState(d->muted ? 0 : (isSelected() ? 2 : 1));
}

void AudioSource::stateIconClicked()
{
    toggleMute();
}

// Moves the slider without a call to applyVolume(): valueChanged arrives inside setValueF(), while
// the flag is up. The tool tip is renewed once more because a slider that did not move sends no
// signal.
void AudioSource::showVolume(double volume)
{
    d->showingEngineVolume = true;
    d->volumeBar->setValueF(volume);
    d->showingEngineVolume = false;
    d->updateVolumeToolTip();
}

void AudioSource::showLevel(double level)
{
    // A level of 0.25 becomes 2500 steps; the fraction of a step is dropped.
    d->energyBar->setValue(int(level * kLevelSteps));
}

// Asks the kind for its state and requests the opposite. The look is not touched here; it changes
// when the facade reports back.
void AudioSource::toggleMute()
{
    if (isMuted())
        unmute();
    else
        mute();
}

// The microphone row.

class DeviceSource::Impl
{
public:
    core::facade::Audio* audio = nullptr;
    QString id;
    bool systemSound = false;
    QString deviceName;
    // The last reported state. isMuted() answers from it without asking the facade.
    bool muted = false;
};

DeviceSource::DeviceSource(core::facade::Audio* audio, QString const& id, QWidget* parent)
    : AudioSource(true, QStringLiteral("audio_mic"), false, parent), d(std::make_unique<Impl>())
{
    d->audio = audio;
    d->id = id;
    // The id stands in for the name until the facade supplies one, so a microphone it does not
    // know is still labelled.
    d->deviceName = id;
    // Compared here so that the system sound is recognised without the facade too. What the facade
    // knows about the microphone replaces this answer.
    d->systemSound = id == core::facade::Audio::systemSoundId();
    if (audio) {
        if (std::optional<core::facade::MicrophoneInfo> const info = audio->microphone(id)) {
            d->deviceName = info->name;
            d->systemSound = info->systemSound;
            d->muted = info->muted;
            showVolume(info->volume);
        }
        // The microphone reports on this thread, where it is changed.
        connect(audio, &core::facade::Audio::microphoneMutedChanged, this, [this](QString const& which, bool muted) {
            // The signal names the microphone it is about, and the other rows' microphones report
            // through it too.
            if (which != d->id)
                return;
            d->muted = muted;
            setMuteState(muted);
        });
        connect(audio, &core::facade::Audio::microphoneVolumeChanged, this, [this](QString const& which, float v) {
            if (which == d->id)
                showVolume(v);
        });
    }
    // Done here and not in the base's constructor, where the virtual calls would not yet reach
    // this class. It comes after the facade's data is in, since both calls draw from it.
    retranslate();
    setMuteState(d->muted);
}

DeviceSource::~DeviceSource() = default;

// Gives the id, not the text on display, which is in nameControl() and may be translated.
QString DeviceSource::name() const
{
    return d->id;
}

AudioSource::Type DeviceSource::type() const
{
    return Microphone;
}

bool DeviceSource::isMuted() const
{
    return d->muted;
}

// Only asks the facade; d->muted follows in the microphoneMutedChanged handler. Without the facade
// nothing happens.
void DeviceSource::mute()
{
    if (d->audio)
        d->audio->setMicrophoneMuted(d->id, true);
}

void DeviceSource::unmute()
{
    if (d->audio)
        d->audio->setMicrophoneMuted(d->id, false);
}

void DeviceSource::updateEnergyBar()
{
    showLevel(d->audio ? d->audio->microphoneLevel(d->id) : 0.0);
}

void DeviceSource::addMenuEntries(ui::controls::menu::Menu& menu)
{
    QAction* const toggle =
        menu.addAction(isMuted() ? rowText("GameOverlayDialog", "Unmute") : rowText("GameOverlayDialog", "Mute"));
    connect(toggle, &QAction::triggered, this, [this] { toggleMute(); });
    menu.addSeparator();
    // Emits the same request as the remove button. The row does not take itself away; that is up
    // to whoever listens.
    QAction* const remove = menu.addAction(rowText("Mix", "Delete"));
    connect(remove, &QAction::triggered, this, &AudioSource::removeRequested);
}

void DeviceSource::applyVolume(double volume)
{
    if (d->audio)
        d->audio->setMicrophoneVolume(d->id, float(volume));
}

void DeviceSource::retranslate()
{
    // The system sound has a translated name, while a microphone keeps the name it came with in
    // any language.
    nameControl()->setText(d->systemSound ? rowText("AudioDevices", "System sound") : d->deviceName);
}

// The audio player's row.

class PlaylistSource::Impl
{
public:
    core::facade::Facades* core = nullptr;
    ui::controls::IconedButton* previous = nullptr;
    ui::controls::IconedButton* next = nullptr;
    Playlist* list = nullptr;
    bool muted = false;
    // Whether the list holds items, as the state icon last showed it; unknown before the first look.
    std::optional<bool> hasItems;
    ui::common::VisualState look = ui::common::VisualState::normal;
};

PlaylistSource::PlaylistSource(core::facade::Facades* core, QWidget* parent)
    : AudioSource(true, QString(), true, parent), d(std::make_unique<Impl>())
{
    d->core = core;
    d->previous = new ui::controls::IconedButton(QStringLiteral("common_play_prev_hover"), header());
    d->next = new ui::controls::IconedButton(QStringLiteral("common_play_next_hover"), header());
    // They get the size and ground of the base's hover buttons and likewise keep their room while
    // hidden. Showing them is the work of onStateChanged() in this class.
    for (ui::controls::IconedButton* const button : {d->previous, d->next}) {
        button->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
        button->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
        button->setBackgroundColor(ui::common::ColorTable(QColor(Qt::transparent)));
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        button->hide();
    }
    // Places 0 and 1 put them ahead of the properties, remove and more buttons.
    insertButton(0, d->previous);
    insertButton(1, d->next);
    connect(d->previous, &ui::controls::BaseButton::clicked, this, [this] {
        if (d->core)
            d->core->audioPlayer().previous();
    });
    connect(d->next, &ui::controls::BaseButton::clicked, this, [this] {
        if (d->core)
            d->core->audioPlayer().next();
    });
    d->list = new Playlist(core, Playlist::ControlsBackground, this);
    if (auto* const column = qobject_cast<QVBoxLayout*>(layout()))
        column->addWidget(d->list);
    // The row starts folded; handleExpandButtonClick() shows the list.
    d->list->hide();
    // The list and the player may both report the same change. refreshStatus() bears repeated
    // calls, since it touches the icon only when its answer changes.
    connect(d->list, &Playlist::countChanged, this, &PlaylistSource::refreshStatus);
    if (core) {
        core::facade::AudioPlayer* const player = &core->audioPlayer();
        // The facades report the player's changes on this thread, read where they arrive.
        connect(player, &core::facade::AudioPlayer::activeItemChanged, this, [this] { retranslate(); });
        // Playing swaps the icon's picture and starts the meter; a stop clears the meter as well.
        connect(player, &core::facade::AudioPlayer::playingChanged, this, [this](bool playing) {
            updateStateIcon();
            setMeterRunning(playing);
        });
        connect(player, &core::facade::AudioPlayer::itemAdded, this, &PlaylistSource::refreshStatus);
        connect(player, &core::facade::AudioPlayer::itemRemoved, this, &PlaylistSource::refreshStatus);
        connect(player, &core::facade::AudioPlayer::playlistReset, this, &PlaylistSource::refreshStatus);
        connect(player, &core::facade::AudioPlayer::mutedChanged, this, [this](bool muted) {
            d->muted = muted;
            setMuteState(muted);
        });
        connect(&core->audio(), &core::facade::Audio::audioPlayerVolumeChanged, this,
                [this](float volume) { showVolume(volume); });
        d->muted = player->isMuted();
        showVolume(core->audio().audioPlayerVolume());
    }
    retranslate();
    // The first call always sets the icon's picture, because hasItems is still unset. The two
    // calls after it bring the mute look and the meter into line with the player.
    refreshStatus();
    setMuteState(d->muted);
    // Also stops the timer the base has started, if nothing is playing.
    setMeterRunning(core && core->audioPlayer().isPlaying());
}

PlaylistSource::~PlaylistSource() = default;

bool PlaylistSource::loadFromFile(QString const& path)
{
    return d->list->loadFromFile(path);
}

QWidget* PlaylistSource::foldedPlaylist() const
{
    return d->list;
}

ui::controls::IconedButton* PlaylistSource::previousButton() const
{
    return d->previous;
}

ui::controls::IconedButton* PlaylistSource::nextButton() const
{
    return d->next;
}

void PlaylistSource::refreshStatus()
{
    // The item played may have gone with the items.
    retranslate();
    bool const hasItems = d->core && !d->core->audioPlayer().isEmpty();
    // An unset optional equals neither true nor false, so the first call gets past this test
    // whichever the answer is.
    if (d->hasItems == hasItems)
        return;
    // Stored before updateStateIcon(), which reads it to choose between the two meanings of the
    // icon.
    d->hasItems = hasItems;
    stateIcon()->setIconPath(hasItems ? QStringLiteral("common_play_pause") : QStringLiteral("audio_volume"));
    updateStateIcon();
}

// With items in the list the icon stands for playing, otherwise for mute, as in the base. The same
// state number means a different picture under each icon path, so this has to agree with the path
// refreshStatus() has set.
void PlaylistSource::updateStateIcon()
{
    if (d && d->hasItems.value_or(false)) {
        // The pause picture while it plays, the play picture while it does not.
        stateIcon()->activateState(d->core && d->core->audioPlayer().isPlaying() ? 1 : 0);
        return;
    }
    AudioSource::updateStateIcon();
}

// The click does what the picture says: it mutes or unmutes while the list is empty, and plays or
// pauses once there are items. Muting is then reached through the menu.
void PlaylistSource::stateIconClicked()
{
    if (!d->hasItems.value_or(false)) {
        toggleMute();
        return;
    }
    if (!d->core)
        return;
    core::facade::AudioPlayer& player = d->core->audioPlayer();
    if (player.isPlaying())
        player.pause();
    else
        player.play();
}

// The base handles the common buttons first. The previous and next buttons then appear under the
// same hover or pressed condition, in state 1 if the player is muted.
void PlaylistSource::onStateChanged(ui::common::State const& state)
{
    AudioSource::onStateChanged(state);
    if (!d)
        return;
    d->look = state.visualState();
    bool const shown = d->look == ui::common::VisualState::hover || d->look == ui::common::VisualState::pressed;
    for (ui::controls::IconedButton* const button : {d->previous, d->next}) {
        button->setVisible(shown);
        button->activateState(d->muted ? 1 : 0);
    }
}

AudioSource::Type PlaylistSource::type() const
{
    return AudioPlayer;
}

bool PlaylistSource::isMuted() const
{
    return d->muted;
}

// Goes to the player, unlike the volume, which is set through the audio facade. The row's own flag
// changes when mutedChanged arrives.
void PlaylistSource::mute()
{
    if (d->core)
        d->core->audioPlayer().setMuted(true);
}

void PlaylistSource::unmute()
{
    if (d->core)
        d->core->audioPlayer().setMuted(false);
}

// The level, like the volume, is read from the audio facade and not from the player.
void PlaylistSource::updateEnergyBar()
{
    showLevel(d->core ? d->core->audio().audioPlayerLevel() : 0.0);
}

void PlaylistSource::addMenuEntries(ui::controls::menu::Menu& menu)
{
    QAction* const open = menu.addAction(rowText("AudioTab", "Open Playlist"));
    connect(open, &QAction::triggered, this, [this] {
        QString const path = Playlist::showLoadDialog(this);
        // An empty path means there is nothing to load; saving below makes the same test.
        if (!path.isEmpty())
            d->list->loadFromFile(path);
    });
    QAction* const save = menu.addAction(rowText("AudioTab", "Save Playlist"));
    connect(save, &QAction::triggered, this, [this] {
        QString const path = Playlist::showSaveDialog(this);
        if (!path.isEmpty())
            d->list->saveToFile(path);
    });
    menu.addSeparator();
    QAction* const repeat = menu.addAction(rowText("Mix", "Repeat"));
    repeat->setCheckable(true);
    QAction* const shuffle = menu.addAction(rowText("Mix", "Shuffle"));
    shuffle->setCheckable(true);
    if (d->core) {
        core::facade::AudioPlayer& player = d->core->audioPlayer();
        // Ticked for either repeating mode. These ticks are copied from the player, and
        // setChecked() on an action does not emit triggered, so filling the menu changes nothing
        // in the player.
        repeat->setChecked(player.looping() != core::facade::AudioPlayer::Looping::Once);
        shuffle->setChecked(player.isShuffled());
    }
    // Repeat turns looping off from either repeating mode, and on (the whole list) from none.
    connect(repeat, &QAction::triggered, this, [this] {
        if (!d->core)
            return;
        core::facade::AudioPlayer& player = d->core->audioPlayer();
        core::facade::AudioPlayer::Looping const wanted = player.looping() == core::facade::AudioPlayer::Looping::Once
                                                              ? core::facade::AudioPlayer::Looping::List
                                                              : core::facade::AudioPlayer::Looping::Once;
        // The mode is moved on step by step and read again after each step. The loop ends at the
        // wanted mode, and the limit of 3 ends it should that mode not come up.
        for (int step = 0; step < 3 && player.looping() != wanted; ++step)
            player.stepLooping();
    });
    // Turns over the player's own flag instead of copying the tick, so it works from what the
    // player holds at that moment.
    connect(shuffle, &QAction::triggered, this, [this] {
        if (d->core)
            d->core->audioPlayer().setShuffled(!d->core->audioPlayer().isShuffled());
    });
    menu.addSeparator();
    QAction* const toggle =
        menu.addAction(isMuted() ? rowText("GameOverlayDialog", "Unmute") : rowText("GameOverlayDialog", "Mute"));
    connect(toggle, &QAction::triggered, this, [this] { toggleMute(); });
    menu.addSeparator();
    QAction* const clear = menu.addAction(rowText("AudioTab", "Clear Playlist"));
    connect(clear, &QAction::triggered, this, [this] { d->list->removeAllItems(); });
    menu.addSeparator();
    QAction* const remove = menu.addAction(rowText("Mix", "Delete"));
    connect(remove, &QAction::triggered, this, &AudioSource::removeRequested);
}

void PlaylistSource::applyVolume(double volume)
{
    if (d->core)
        d->core->audio().setAudioPlayerVolume(float(volume));
}

void PlaylistSource::handleExpandButtonClick(bool expanded)
{
    d->list->setVisible(expanded);
}

// Shows the active item's title, or the general name when no item is active or its title is empty.
// It runs on changes of the item as well as of the language, and needs both buttons to exist.
void PlaylistSource::retranslate()
{
    std::optional<core::facade::AudioPlaylistItem> const item =
        d->core ? d->core->audioPlayer().activeItemInfo() : std::nullopt;
    nameControl()->setText(item && !item->title.isEmpty() ? item->title : rowText("AudioPlaylist", "Audio Playlist"));
    d->previous->setToolTip(rowText("AudioTab", "Play previous song"));
    d->next->setToolTip(rowText("AudioTab", "Play next song"));
}

// The layer row.

class PresetLayerAudioSource::Impl
{
public:
    explicit Impl(core::facade::Layers* layers) : layers(layers), names(layers) {}

    // May be null; the methods below test for it before they send a command or ask for a layer.
    core::facade::Layers* const layers;
    ui::helpers::VideoLayerNameWrapper names;
    // 0 stands for no layer.
    int layerId = 0;
    // Whether the layer had a volume when it was set. Without one, mute and volume commands are
    // not sent.
    bool hasPlayer = false;
    // Stays false without a player. It decides whether the row is shown and whether its meter
    // runs.
    bool hasAudio = false;
    // Starts true, so that a row without a player counts as muted.
    bool muted = true;
    QString fullName;
};

PresetLayerAudioSource::PresetLayerAudioSource(core::facade::Layers* layers, QWidget* parent)
    : AudioSource(false, QStringLiteral("audio_volume"), false, parent), d(std::make_unique<Impl>(layers))
{
    nameControl()->setElidedText(true);
    // Follows a new name from the wrapper, which setLayer() points at the current layer.
    connect(&d->names, &ui::helpers::VideoLayerNameWrapper::nameChanged, this, [this] { retranslate(); });
    // The elision is known once the name has been laid out.
    connect(
        nameControl(), &ui::controls::PlainText::renderedTextElidedChanged, this,
        [this](bool elided) { nameControl()->setToolTip(elided ? d->fullName : QString()); }, Qt::QueuedConnection);
    if (layers) {
        // The facade reports the player's changes on this thread, read where they arrive.
        connect(layers, &core::facade::Layers::mutedChanged, this, [this](int id, bool muted) {
            // Reports about other layers are passed over, and so are those for a layer without a
            // player, which has to stay muted here.
            if (id != d->layerId || !d->hasPlayer)
                return;
            d->muted = muted;
            setMuteState(muted);
        });
        connect(layers, &core::facade::Layers::volumeChanged, this, [this](int id, double volume) {
            if (id == d->layerId)
                showVolume(volume);
        });
        connect(layers, &core::facade::Layers::hasAudioChanged, this, [this](int id, bool hasAudio) {
            if (id != d->layerId)
                return;
            // The player is part of the condition, so a report of sound alone cannot bring up a
            // row whose commands would go nowhere.
            d->hasAudio = hasAudio && d->hasPlayer;
            setMeterRunning(d->hasAudio);
            setVisible(d->hasAudio);
            emit visibilityChanged();
        });
    }
    // The layer's sound leaves the mix with the layer, from its scene; its row has nothing to remove.
    setRemovable(false);
    // No layer is set yet, so the row is still, hidden and muted until setLayer() finds one with
    // sound. This also stops the timer the base has started.
    setMeterRunning(false);
    setVisible(false);
    setMuteState(true);
}

PresetLayerAudioSource::~PresetLayerAudioSource() = default;

// Loads the new layer's whole state, as the signals bring later changes. The same id returns
// early, and 0 clears the row. A layer with volume 0.8, unmuted and with sound, gives a visible
// row with a running meter; one without a volume gives a hidden, muted row.
void PresetLayerAudioSource::setLayer(int layerId)
{
    if (layerId == d->layerId)
        return;
    // Set before the rest, because the signal handlers compare the ids they get with this one.
    d->layerId = layerId;
    d->names.setLayer(layerId);
    std::optional<core::facade::LayerInfo> const info = d->layers && layerId ? d->layers->layer(layerId) : std::nullopt;
    // The presence of a volume, not its size, is what marks a player: a volume of 0 still counts
    // as one.
    std::optional<double> const volume = info ? d->layers->volume(layerId) : std::nullopt;
    d->hasPlayer = volume.has_value();
    // info needs no test of its own here. A volume is asked for only when info is set, so
    // hasPlayer implies it, and the expression stops before the read otherwise.
    d->muted = !d->hasPlayer || info->muted;
    d->hasAudio = d->hasPlayer && info->hasAudio;
    // Without a volume the slider stays where it was; the row is hidden then.
    if (volume)
        showVolume(*volume);
    setMuteState(d->muted);
    retranslate();
    setMeterRunning(d->hasAudio);
    setVisible(d->hasAudio);
    emit visibilityChanged();
}

int PresetLayerAudioSource::layer() const
{
    return d->layerId;
}

AudioSource::Type PresetLayerAudioSource::type() const
{
    return Layer;
}

// The same condition that shows the row, so a hidden layer row does not count as active.
bool PresetLayerAudioSource::isActive() const
{
    return d->hasAudio;
}

bool PresetLayerAudioSource::isMuted() const
{
    return d->muted;
}

// Needs a player as well as the facade. The row's look waits for mutedChanged.
void PresetLayerAudioSource::mute()
{
    if (d->layers && d->hasPlayer)
        d->layers->setMuted(d->layerId, true);
}

void PresetLayerAudioSource::unmute()
{
    if (d->layers && d->hasPlayer)
        d->layers->setMuted(d->layerId, false);
}

// Without a player nothing is read, and the meter stays at the zero that setMeterRunning(false)
// left.
void PresetLayerAudioSource::updateEnergyBar()
{
    if (d->layers && d->hasPlayer)
        showLevel(d->layers->soundLevel(d->layerId));
}

// Offers no Delete, in line with setRemovable(false) in the constructor.
void PresetLayerAudioSource::addMenuEntries(ui::controls::menu::Menu& menu)
{
    QAction* const toggle =
        menu.addAction(isMuted() ? rowText("GameOverlayDialog", "Unmute") : rowText("GameOverlayDialog", "Mute"));
    connect(toggle, &QAction::triggered, this, [this] { toggleMute(); });
}

void PresetLayerAudioSource::applyVolume(double volume)
{
    if (d->layers && d->hasPlayer)
        d->layers->setVolume(d->layerId, volume);
}

void PresetLayerAudioSource::retranslate()
{
    // Kept in full so that the queued elision handler can show it later, when the label displays a
    // shortened form.
    d->fullName = d->names.nameForLayer();
    nameControl()->setText(d->fullName);
    // The new text may not have been laid out yet, in which case this answer is still about the
    // old one and the queued handler sets the label's tip afterwards. A name that fits needs no
    // tip, so an earlier one is cleared.
    bool const elided = nameControl()->isRenderedTextElided();
    setToolTip(elided ? d->fullName : QString());
    nameControl()->setToolTip(elided ? d->fullName : QString());
}

} // namespace ui::tools::audio

#include "moc_audio_source.cpp"
