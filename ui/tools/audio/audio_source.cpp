#include "ui/tools/audio/audio_source.h"

#include "core/facade/audio.h"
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
#include "ui/tools/presets/layer_buttons.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ui::tools::audio {

namespace {

using ui::common::State;
using ui::common::VisualState;
using ui::common::types::DPIX;
using ui::common::types::DPIY;

QString rowText(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// The meter's range: the engine's level, 0 to 1, in ten-thousandths.
constexpr int kLevelSteps = 10000;

bool isActiveLook(VisualState state)
{
    return state == VisualState::hover || state == VisualState::pressed;
}

} // namespace

class AudioSource::Impl : public QObject
{
public:
    Impl(AudioSource* owner, QString const& stateIconName, bool withExpandButton) : owner(owner)
    {
        name = new ui::controls::PlainText(owner->header());
        stateIcon = new ui::controls::IconedButton(stateIconName, owner->header());
        stateIcon->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
        stateIcon->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
        energyBar = new EnergyBar(owner->header());
        energyBar->setStepSize(QSize(4, 8));
        energyBar->setStepSpacing(2);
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
        for (ui::controls::IconedButton* const button :
             {static_cast<ui::controls::IconedButton*>(properties), remove, more, stateIcon}) {
            button->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
            button->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
            // The icons stand on the row's own ground.
            button->setBackgroundColor(ui::common::ColorTable(QColor(Qt::transparent)));
        }
        expandHolder = new QWidget(owner->header());
        expandHolder->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
        if (withExpandButton) {
            expand = new ui::controls::IconedButton(QStringLiteral("common_expand"), expandHolder);
            expand->disableAnimation();
            expand->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
            expand->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
            expand->setBackgroundColor(ui::common::ColorTable(QColor(Qt::transparent)));
            expand->hide();
            connect(expand, &ui::controls::BaseButton::clicked, this, &Impl::expandClicked);
        }
        connect(stateIcon, &ui::controls::BaseButton::clicked, this, [this] { this->owner->stateIconClicked(); });
        layOut();
        updateVolumeToolTip();
        remove->setToolTip(rowText("Mix", "Remove"));
        meterTimer.setInterval(50);
        connect(&meterTimer, &QTimer::timeout, this, [this] { this->owner->updateEnergyBar(); });
        meterTimer.start();
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
        connect(owner, &ui::tools::common::ListItemWidget::doubleClicked, owner, &AudioSource::propertiesRequested);
    }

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
            QSizePolicy policy = widget->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            widget->setSizePolicy(policy);
        }
        name->setMinimumHeight(buttonsHeight);
    }

    void volumeBarMoved()
    {
        updateVolumeToolTip();
        if (!showingEngineVolume)
            owner->applyVolume(volumeBar->valueF());
    }

    void updateVolumeToolTip()
    {
        volumeBar->setToolTip(rowText("Mix", "Volume %1%").arg(int(volumeBar->valueF() * 100)));
    }

    void openMoreMenu()
    {
        ui::controls::menu::Menu menu;
        owner->fillMoreMenu(menu);
        menu.exec(more->mapToGlobal(QPoint()));
    }

    void expandClicked()
    {
        bool const expanded = expand->activatedStateId() == 0;
        expand->activateState(expanded ? 1 : 0);
        owner->handleExpandButtonClick(expanded);
        updateBorder();
    }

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
        muted = mutedNow;
        more->activateState(muted ? 1 : 0);
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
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
        showMuteState(muted);
    }

    AudioSource* const owner;
    ui::controls::PlainText* name = nullptr;
    ui::controls::IconedButton* stateIcon = nullptr;
    EnergyBar* energyBar = nullptr;
    ui::controls::Slider* volumeBar = nullptr;
    ui::controls::IconedButton* remove = nullptr;
    ui::controls::IconedButton* more = nullptr;
    ui::controls::IconedButton* expand = nullptr;
    ui::tools::presets::PropertiesButton* properties = nullptr;
    QWidget* expandHolder = nullptr;
    QHBoxLayout* buttons = nullptr;
    QTimer meterTimer;
    VisualState visualState = VisualState::normal;
    bool showingEngineVolume = false;
    // What setMuteState showed last: the kinds report every change there, and the base never asks a kind that is
    // still being built.
    bool muted = false;
};

AudioSource::AudioSource(bool global, QString const& stateIconName, bool withExpandButton, QWidget* parent)
    : ListItemWidget(global, nullptr), d(std::make_unique<Impl>(this, stateIconName, withExpandButton))
{
    setParent(parent);
}

AudioSource::~AudioSource() = default;

bool AudioSource::isActive() const
{
    return true;
}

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

void AudioSource::insertButton(int index, ui::controls::IconedButton* button)
{
    d->buttons->insertWidget(index, button, 0, Qt::AlignVCenter);
}

void AudioSource::setMuteState(bool muted)
{
    d->showMuteState(muted);
    updateStateIcon();
    emit muteModeChanged();
}

void AudioSource::fillMoreMenu(ui::controls::menu::Menu& menu)
{
    addMenuEntries(menu);
}

void AudioSource::onStateChanged(ui::common::State const& state)
{
    d->visualState = state.visualState();
    d->showMuteState(d->muted);
    bool const shown = isActiveLook(state.visualState());
    d->properties->setVisible(shown);
    d->remove->setVisible(shown);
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
        retranslate();
    }
}

void AudioSource::handleExpandButtonClick(bool) {}

void AudioSource::retranslate() {}

void AudioSource::updateStateIcon()
{
    d->stateIcon->activateState(d->muted ? 0 : (isSelected() ? 2 : 1));
}

void AudioSource::stateIconClicked()
{
    toggleMute();
}

void AudioSource::showVolume(double volume)
{
    d->showingEngineVolume = true;
    d->volumeBar->setValueF(volume);
    d->showingEngineVolume = false;
    d->updateVolumeToolTip();
}

void AudioSource::showLevel(double level)
{
    d->energyBar->setValue(int(level * kLevelSteps));
}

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
    bool muted = false;
};

DeviceSource::DeviceSource(core::facade::Audio* audio, QString const& id, QWidget* parent)
    : AudioSource(true, QStringLiteral("audio_mic"), false, parent), d(std::make_unique<Impl>())
{
    d->audio = audio;
    d->id = id;
    d->deviceName = id;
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
    retranslate();
    setMuteState(d->muted);
}

DeviceSource::~DeviceSource() = default;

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
    nameControl()->setText(d->systemSound ? rowText("AudioDevices", "System sound") : d->deviceName);
}

// The layer row.

class PresetLayerAudioSource::Impl
{
public:
    explicit Impl(core::facade::Layers* layers) : layers(layers), names(layers) {}

    core::facade::Layers* const layers;
    ui::helpers::VideoLayerNameWrapper names;
    int layerId = 0;
    bool hasPlayer = false;
    bool hasAudio = false;
    bool muted = true;
    QString fullName;
};

PresetLayerAudioSource::PresetLayerAudioSource(core::facade::Layers* layers, QWidget* parent)
    : AudioSource(false, QStringLiteral("audio_volume"), false, parent), d(std::make_unique<Impl>(layers))
{
    nameControl()->setElidedText(true);
    connect(&d->names, &ui::helpers::VideoLayerNameWrapper::nameChanged, this, [this] { retranslate(); });
    // The elision is known once the name has been laid out.
    connect(
        nameControl(), &ui::controls::PlainText::renderedTextElidedChanged, this,
        [this](bool elided) { nameControl()->setToolTip(elided ? d->fullName : QString()); }, Qt::QueuedConnection);
    if (layers) {
        // The facade reports the player's changes on this thread, read where they arrive.
        connect(layers, &core::facade::Layers::mutedChanged, this, [this](int id, bool muted) {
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
            d->hasAudio = hasAudio && d->hasPlayer;
            setVisible(d->hasAudio);
            emit visibilityChanged();
        });
    }
    setVisible(false);
    setMuteState(true);
}

PresetLayerAudioSource::~PresetLayerAudioSource() = default;

void PresetLayerAudioSource::setLayer(int layerId)
{
    if (layerId == d->layerId)
        return;
    d->layerId = layerId;
    d->names.setLayer(layerId);
    std::optional<core::facade::LayerInfo> const info = d->layers && layerId ? d->layers->layer(layerId) : std::nullopt;
    std::optional<double> const volume = info ? d->layers->volume(layerId) : std::nullopt;
    d->hasPlayer = volume.has_value();
    d->muted = !d->hasPlayer || info->muted;
    d->hasAudio = d->hasPlayer && info->hasAudio;
    if (volume)
        showVolume(*volume);
    setMuteState(d->muted);
    retranslate();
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

bool PresetLayerAudioSource::isActive() const
{
    return d->hasAudio;
}

bool PresetLayerAudioSource::isMuted() const
{
    return d->muted;
}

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

void PresetLayerAudioSource::updateEnergyBar()
{
    if (d->layers && d->hasPlayer)
        showLevel(d->layers->soundLevel(d->layerId));
}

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
    d->fullName = d->names.nameForLayer();
    nameControl()->setText(d->fullName);
    bool const elided = nameControl()->isRenderedTextElided();
    setToolTip(elided ? d->fullName : QString());
    nameControl()->setToolTip(elided ? d->fullName : QString());
}

} // namespace ui::tools::audio

#include "moc_audio_source.cpp"
