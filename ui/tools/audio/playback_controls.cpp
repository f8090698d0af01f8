#include "ui/tools/audio/playback_controls.h"

#include "core/facade/audio.h"
#include "ui/common/state.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/slider.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include <cmath>

namespace ui::tools::audio {

int volumePercent(float volume)
{
    return int(std::floor(double(volume) * 100.0 + 1e-4));
}

class PlaybackDeviceCombobox::Impl : public QObject
{
public:
    Impl(PlaybackDeviceCombobox* owner, core::facade::Audio* audio) : owner(owner), audio(audio) {}

    void updateDevices();
    void updateSelectedDevice();
    void onItemActivated(int index);

    PlaybackDeviceCombobox* const owner;
    core::facade::Audio* const audio;
    // The rows of the default entry and the devices present; a stored device that is missing comes after them.
    int listedRows = 0;
};

void PlaybackDeviceCombobox::Impl::updateDevices()
{
    owner->clear();
    owner->addItem(QCoreApplication::translate("AudioTab", "Default playback device"), QVariant(), true, false);
    if (audio)
        for (QString const& device : audio->playbackDevices())
            owner->addItem(device, device, true, false);
    listedRows = owner->count();
    updateSelectedDevice();
}

void PlaybackDeviceCombobox::Impl::updateSelectedDevice()
{
    // The missing device's row of an earlier choice goes: only the stored device carries over.
    while (owner->count() > listedRows)
        owner->removeItem(owner->count() - 1);
    QString const device = audio ? audio->playbackDevice() : QString();
    if (device.isEmpty()) {
        owner->setCurrentIndex(0);
        return;
    }
    for (int row = 1; row < owner->count(); ++row)
        if (owner->itemData(row).toString() == device) {
            owner->setCurrentIndex(row);
            return;
        }
    // Chosen but not present now: shown under its name, not to be picked.
    owner->addItem(device, QVariant(), false, false);
    owner->setCurrentIndex(owner->count() - 1);
}

void PlaybackDeviceCombobox::Impl::onItemActivated(int index)
{
    if (audio && index >= 0 && index < owner->count())
        audio->setPlaybackDevice(owner->itemData(index).toString());
}

PlaybackDeviceCombobox::PlaybackDeviceCombobox(core::facade::Audio* audio, QWidget* parent)
    : ComboBox(false, parent), d(std::make_unique<Impl>(this, audio))
{
    setObjectName(QStringLiteral("playbackDevices"));
    connect(this, &ComboBox::activated, d.get(), [this](int index, int) { d->onItemActivated(index); });
    if (audio) {
        // The facade's device list report is queued already; the choice comes queued too, after what changed it.
        connect(audio, &core::facade::Audio::playbackDevicesChanged, d.get(), [this] { d->updateDevices(); });
        connect(
            audio, &core::facade::Audio::playbackDeviceChanged, d.get(), [this] { d->updateSelectedDevice(); },
            Qt::QueuedConnection);
    }
    d->updateDevices();
}

PlaybackDeviceCombobox::~PlaybackDeviceCombobox() = default;

void PlaybackDeviceCombobox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && d)
        d->updateDevices();
    ComboBox::changeEvent(event);
}

class PlaybackVolumeSlider::Impl : public ui::WidgetImplBase
{
public:
    Impl(PlaybackVolumeSlider* owner, core::facade::Audio* audio) : owner(owner), audio(audio) {}

    void retranslateUI() override { updateControls(); }
    void updateControls();
    void playbackDeviceVolumeSliderChanged();

    PlaybackVolumeSlider* const owner;
    core::facade::Audio* const audio;
    ui::controls::SvgIconWidget* icon = nullptr;
    ui::controls::Slider* slider = nullptr;
};

void PlaybackVolumeSlider::Impl::updateControls()
{
    float const volume = audio ? audio->playbackVolume() : 1.0f;
    {
        // Shown, not written back: the slider's steps would cut the stored volume down to them.
        QSignalBlocker const quiet(slider);
        slider->setValueF(volume);
    }
    slider->setToolTip(QCoreApplication::translate("Mix", "Volume %1%").arg(volumePercent(volume)));
    icon->setState(ui::common::State(volume > 0.0f ? 2 : 0, ui::common::VisualState::normal));
}

void PlaybackVolumeSlider::Impl::playbackDeviceVolumeSliderChanged()
{
    if (audio)
        audio->setPlaybackVolume(float(slider->valueF()));
}

PlaybackVolumeSlider::PlaybackVolumeSlider(core::facade::Audio* audio, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, audio))
{
    auto* const row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8_dpx);
    d->icon = new ui::controls::SvgIconWidget(QStringLiteral("audio_volume_overall"), this);
    d->icon->setObjectName(QStringLiteral("playbackVolumeIcon"));
    row->addWidget(d->icon, 0, Qt::AlignLeft);
    d->slider = new ui::controls::Slider(Qt::Horizontal, true, false, this);
    d->slider->setObjectName(QStringLiteral("playbackVolume"));
    d->slider->setRange(0, 10000);
    row->addWidget(d->slider, 1);
    connect(d->slider, &QSlider::valueChanged, d.get(), [this] { d->playbackDeviceVolumeSliderChanged(); });
    if (audio)
        connect(audio, &core::facade::Audio::playbackVolumeChanged, d.get(), [this] { d->updateControls(); });
    d->updateControls();
}

PlaybackVolumeSlider::~PlaybackVolumeSlider() = default;

} // namespace ui::tools::audio

#include "moc_playback_controls.cpp"
