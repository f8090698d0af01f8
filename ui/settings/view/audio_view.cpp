/*
 * Ties the controls of the Audio tab to the audio facade in both directions. A click or a slider
 * move is written at once, and the facade's change signals set the controls again, so a value
 * changed elsewhere shows up here as well. Noise suppression takes its own path, since the slider
 * counts up while the decibels go down; noiseSuppressionChanged fills both its slider and its
 * label. The playback device and volume controls are handed the facade and are merely placed here.
 * The code allows for a null facade: the boxes are then unticked and suppression reads 0 dB.
 */
#include "ui/settings/view/audio_view.h"

#include "core/facade/audio.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/slider.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/tools/audio/playback_controls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ui::settings::view {

using ui::common::State;
using ui::common::VisualState;

// Keeps pointers to the page's widgets and deletes none of them itself. It is a QObject so that it
// can be the context of the connections, which end when it is destroyed.
class Audio::Impl : public QObject
{
public:
    Impl(Audio* owner, ui::settings::tab_bar::Header* header, core::facade::Audio* audio);

    void retranslate();
    void onThemeChanged();
    void noiseSuppressionChanged();

    Audio* const owner;
    ui::settings::tab_bar::Header* const header;
    core::facade::Audio* const audio;
    ui::controls::PlainText* const title;
    ui::tools::audio::PlaybackDeviceCombobox* const devices;
    ui::tools::audio::PlaybackVolumeSlider* const volume;
    ui::controls::PlainText* const noiseLabel;
    ui::controls::PlainText* const noiseValue;
    ui::controls::Slider* const noiseSlider;
    ui::controls::PlainText* const monitoringLabel;
    ui::controls::CheckBox* const microphones;
    ui::controls::PlainText* const warning;
    ui::controls::CheckBox* const playlist;
    ui::controls::CheckBox* const videoSources;
    ui::controls::Separator* const upperSeparator;
    ui::controls::Separator* const lowerSeparator;
};

Audio::Impl::Impl(Audio* owner, ui::settings::tab_bar::Header* header, core::facade::Audio* audio)
    : owner(owner), header(header), audio(audio), title(new ui::controls::PlainText(owner)),
      devices(new ui::tools::audio::PlaybackDeviceCombobox(audio, owner)),
      volume(new ui::tools::audio::PlaybackVolumeSlider(audio, owner)), noiseLabel(new ui::controls::PlainText(owner)),
      noiseValue(new ui::controls::PlainText(owner)),
      noiseSlider(new ui::controls::Slider(Qt::Horizontal, false, true, owner)),
      monitoringLabel(new ui::controls::PlainText(owner)), microphones(new ui::controls::CheckBox(owner, true)),
      warning(new ui::controls::PlainText(owner)), playlist(new ui::controls::CheckBox(owner, true)),
      videoSources(new ui::controls::CheckBox(owner, true)), upperSeparator(new ui::controls::Separator(owner)),
      lowerSeparator(new ui::controls::Separator(owner))
{
    devices->setObjectName(QStringLiteral("playbackDevice"));
    volume->setObjectName(QStringLiteral("playbackVolume"));
    noiseValue->setObjectName(QStringLiteral("noiseSuppressionValue"));
    noiseSlider->setObjectName(QStringLiteral("noiseSuppression"));
    microphones->setObjectName(QStringLiteral("monitorMicrophones"));
    warning->setObjectName(QStringLiteral("monitorMicrophonesWarning"));
    playlist->setObjectName(QStringLiteral("monitorAudioPlaylist"));
    videoSources->setObjectName(QStringLiteral("monitorVideoSources"));

    title->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    warning->setWordWrap(true);
    devices->setFixedHeight(30_dpy);

    // Position p of the slider is -p dB: "Off" on the left, the strongest suppression on the right.
    noiseSlider->setColorizeSubTrack(false);
    // The strongest suppression is a negative number of decibels, so its negation is the right
    // end: -50 dB gives a range of 0 to 50.
    noiseSlider->setRange(0, -core::facade::Audio::strongestNoiseSuppression());
    // Position 12 is stored as -12 dB. Values set by noiseSuppressionChanged do not come through
    // here, as it blocks the slider's signals.
    connect(noiseSlider, &QSlider::valueChanged, this, [this](int position) {
        if (this->audio)
            this->audio->setNoiseSuppression(-position);
    });

    for (ui::controls::CheckBox* const box : {microphones, playlist, videoSources})
        box->setWordWrap(true);
    microphones->setChecked(audio && audio->isMonitoringMicrophones());
    playlist->setChecked(audio && audio->isMonitoringAudioPlaylist());
    videoSources->setChecked(audio && audio->isMonitoringVideoSources());
    // The lambdas below use the facade without a test of their own, because they are connected
    // only when there is one.
    if (audio) {
        connect(audio, &core::facade::Audio::noiseSuppressionChanged, this, [this] { noiseSuppressionChanged(); });
        // The boxes write on clicked and take the facade's value through setChecked, which keeps
        // the two directions apart. By the time of the click the box holds its new state, so
        // isChecked is the value to store.
        connect(microphones, &ui::controls::BaseButton::clicked, this,
                [this] { this->audio->setMonitoringMicrophones(microphones->isChecked()); });
        connect(playlist, &ui::controls::BaseButton::clicked, this,
                [this] { this->audio->setMonitoringAudioPlaylist(playlist->isChecked()); });
        connect(videoSources, &ui::controls::BaseButton::clicked, this,
                [this] { this->audio->setMonitoringVideoSources(videoSources->isChecked()); });
        connect(audio, &core::facade::Audio::monitoringMicrophonesChanged, microphones,
                &ui::controls::CheckBox::setChecked);
        connect(audio, &core::facade::Audio::monitoringAudioPlaylistChanged, playlist,
                &ui::controls::CheckBox::setChecked);
        connect(audio, &core::facade::Audio::monitoringVideoSourcesChanged, videoSources,
                &ui::controls::CheckBox::setChecked);
    }
    // The stored switch follows the stored strength from the page's first showing on.
    if (audio)
        audio->setNoiseSuppression(audio->noiseSuppression());
    // Called outside the test above, so that the label and the slider are filled without a facade
    // too.
    noiseSuppressionChanged();

    for (ui::controls::Separator* const line : {upperSeparator, lowerSeparator})
        line->setFixedHeight(1_dpy);

    auto* const layout = new QVBoxLayout(owner);
    layout->setContentsMargins(16_dpx, 24_dpy, 16_dpx, 24_dpy);
    // The layout adds no spacing of its own: the gaps below are separate addSpacing items, so a
    // new row needs its own gap as well.
    layout->setSpacing(0);
    title->setContentsMargins(2_dpx, 0, 0, 0);
    layout->addWidget(title, 0, Qt::AlignLeft);
    layout->addSpacing(4_dpy);
    layout->addWidget(devices);
    layout->addSpacing(10_dpy);
    layout->addWidget(volume);
    layout->addSpacing(16_dpy);
    layout->addWidget(upperSeparator);
    layout->addSpacing(16_dpy);
    // The label row and the slider form a group of their own, which lets them sit closer together
    // than the other rows.
    auto* const noise = new QVBoxLayout;
    noise->setContentsMargins(0, 0, 0, 0);
    noise->setSpacing(1_dpy);
    auto* const noiseRow = new QHBoxLayout;
    noiseRow->setContentsMargins(0, 0, 0, 0);
    noiseRow->setSpacing(0);
    noiseRow->addWidget(noiseLabel, 0, Qt::AlignLeft);
    // Pushes the value to the right edge while the label stays on the left.
    noiseRow->addStretch(1);
    noiseRow->addWidget(noiseValue, 0, Qt::AlignRight);
    noise->addLayout(noiseRow);
    noise->addWidget(noiseSlider);
    layout->addLayout(noise);
    layout->addSpacing(16_dpy);
    layout->addWidget(lowerSeparator);
    layout->addSpacing(16_dpy);
    layout->addWidget(monitoringLabel, 0, Qt::AlignLeft);
    layout->addSpacing(16_dpy);
    layout->addWidget(microphones, 0, Qt::AlignLeft);
    layout->addSpacing(16_dpy);
    layout->addWidget(warning);
    layout->addSpacing(16_dpy);
    layout->addWidget(playlist, 0, Qt::AlignLeft);
    layout->addSpacing(16_dpy);
    layout->addWidget(videoSources, 0, Qt::AlignLeft);
    layout->addSpacing(16_dpy);
    // Takes up the spare height at the bottom, so the rows stay together at the top of a tall
    // page.
    layout->addStretch(1);

    // Needs all the labels and the header to exist, and gives them their first texts.
    retranslate();
    header->addBackButton();
    connect(header, &ui::settings::tab_bar::Header::backClicked, owner, &Audio::backRequested);
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
    // Sets the first fonts and colours, since the signal comes only with a later change.
    onThemeChanged();
}

// Runs once at the start and again on each language change. Translations are found by context and
// source text together, and two contexts are in use here, so changing either part of a pair loses
// its translation.
void Audio::Impl::retranslate()
{
    header->setText(QCoreApplication::translate("SettingsDialog", "Audio Settings"));
    title->setText(QCoreApplication::translate("AudioPlaybackDevice", "Audio Playback Device"));
    noiseLabel->setText(QCoreApplication::translate("SettingsDialog", "Noise Suppression"));
    // The decibel text is built from a translated pattern, so the label is refilled through the
    // method that knows the value.
    noiseSuppressionChanged();
    monitoringLabel->setText(QCoreApplication::translate("AudioPlaybackDevice", "Audio Monitoring"));
    microphones->setText(QCoreApplication::translate("SettingsDialog", "Listen to the sounds from microphones"));
    warning->setText(QCoreApplication::translate(
        "SettingsDialog", "All added microphones and system sounds will be played back through the audio playback "
                          "device for testing purposes."));
    playlist->setText(QCoreApplication::translate("SettingsDialog", "Listen to the sounds from audio playlist"));
    videoSources->setText(QCoreApplication::translate("SettingsDialog", "Listen to the sounds from video sources"));
}

void Audio::Impl::onThemeChanged()
{
    auto const theme = ui::common::currentTheme();
    // Without a theme the widgets keep the fonts and colours they have.
    if (!theme)
        return;
    // A copy of the theme's font: size and weight are changed for this page alone.
    QFont titleFont = theme->titleFont();
    titleFont.setPixelSize(12_dpy);
    titleFont.setWeight(QFont::Medium);
    QFont textFont = theme->textFont();
    textFont.setPixelSize(12_dpy);
    // The labels do not react to the mouse. Fixed entries of the text colour table serve as tones
    // here: pressed for the headings, disabled for the decibel value.
    QColor const strong = theme->text().color(State(0, VisualState::pressed));
    for (ui::controls::PlainText* const label : {title, noiseLabel, monitoringLabel}) {
        label->setFont(titleFont);
        label->setTextColor(strong);
    }
    noiseValue->setFont(textFont);
    noiseValue->setTextColor(theme->text().color(State(0, VisualState::disabled)));
    warning->setFont(textFont);
    warning->setTextColor(theme->warningColor());
    for (ui::controls::Separator* const line : {upperSeparator, lowerSeparator}) {
        line->setFillColor(theme->backgroundDark());
        line->setBackgroundColor(theme->backgroundDark());
    }
}

// The facade switches suppression on exactly when the value is not 0, so the stored state needs no second write.
void Audio::Impl::noiseSuppressionChanged()
{
    // A stored -20 gives the text "-20 dB" and slider position 20; no facade gives 0 for both.
    int const decibels = audio ? audio->noiseSuppression() : 0;
    noiseValue->setText(QCoreApplication::translate("AudioPlaybackDevice", "%1 dB").arg(decibels));
    // Without the blocker setValue would emit valueChanged, and the value just read would be
    // written back to the facade. The block ends with the method.
    QSignalBlocker const quiet(noiseSlider);
    noiseSlider->setValue(-decibels);
}

// The base class is built first, so Impl can already use this page as a parent and give it a
// layout.
Audio::Audio(ui::settings::tab_bar::Header* header, core::facade::Audio* audio, QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, header, audio))
{}

Audio::~Audio() = default;

void Audio::changeEvent(QEvent* event)
{
    // d is touched for a language change alone, so other change events that arrive while Impl is
    // still being built do not need it.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::settings::view

#include "moc_audio_view.cpp"
