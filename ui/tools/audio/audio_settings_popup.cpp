/*
 * Builds and runs a pop-up window that edits the stored audio settings through
 * core::facade::Audio. build() makes the controls, lays them out, loads the stored values and then
 * subscribes to the facade's change signals. A move of the noise slider or a click on a switch
 * goes to the facade, and its signal comes back to set the control, so showing a value must not
 * turn into a second write. The device box and the volume slider are handed the facade directly.
 * The outer widget paints just a shadow or an opaque frame; the content sits on a child background
 * widget.
 */
#include "ui/tools/audio/audio_settings_popup.h"

#include "core/facade/audio.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/common/widget_effects/rounded_corners.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/check_box.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/slider.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/painting/mask_blur.h"
#include "ui/helpers/painting/shadow_box.h"
#include "ui/helpers/translucency.h"
#include "ui/tools/audio/playback_controls.h"
#include "ui/tools/common/section_header.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::tools::audio {

using ui::common::State;
using ui::common::VisualState;

// Being a QObject, it can be the receiver of the connections made in build(), which then end with
// it. The popup's destructor destroys it before the QWidget base deletes the child widgets, so a
// signal sent while those go away no longer finds its handlers.
class AudioSettingsPopup::Impl : public QObject
{
public:
    Impl(AudioSettingsPopup* owner, core::facade::Audio* audio) : owner(owner), audio(audio) {}

    void build();
    void retranslate();
    void onThemeChanged();
    void supressorSliderChanged(int value);
    void noiseSuppressionChanged();
    void onAudioMonitoringExpandedChanged();
    void showMicrophonesDescription(bool on);

    AudioSettingsPopup* const owner;
    // May be null: reads then fall back to 0 or off, and writes are dropped.
    core::facade::Audio* const audio;
    // Whether the window got a see-through surface. It picks the margins in build() and the
    // drawing in paintEvent(), which have to agree.
    bool translucent = true;
    // The fill and the edge are for the opaque window's frame; onThemeChanged() sets them and
    // paintEvent() reads them.
    QColor fill;
    QColor edge;
    ui::controls::SimpleColoredWidget* background = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::IconedButton* close = nullptr;
    ui::controls::PlainText* deviceLabel = nullptr;
    PlaybackDeviceCombobox* devices = nullptr;
    PlaybackVolumeSlider* volume = nullptr;
    ui::controls::PlainText* noiseLabel = nullptr;
    ui::controls::PlainText* noiseValue = nullptr;
    ui::controls::Slider* noiseSlider = nullptr;
    ui::controls::Separator* separator = nullptr;
    ui::tools::common::SectionHeader* monitoringHeader = nullptr;
    ui::containers::RollFrame* monitoringFrame = nullptr;
    ui::controls::CheckBox* microphones = nullptr;
    ui::containers::RollFrame* descriptionFrame = nullptr;
    ui::controls::PlainText* description = nullptr;
    ui::controls::CheckBox* playlist = nullptr;
    ui::controls::CheckBox* videoSources = nullptr;
    ui::helpers::ShadowBox shadow;
    // The cursor's global position at the last left press or drag step, from which
    // mouseMoveEvent() takes the next shift.
    QPoint lastPress;
};

// Called once, from the popup's constructor. The widgets come first, since the layouts, the
// loading of values, retranslate() and onThemeChanged() use the pointers set here without null
// tests.
void AudioSettingsPopup::Impl::build()
{
    // Qt::Popup is what closes the window on a click elsewhere. The system's drop shadow is turned
    // off because paintEvent() draws its own.
    owner->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    owner->setAttribute(Qt::WA_ShowWithoutActivating);
    translucent = ui::helpers::makeTranslucent(owner);

    background = new ui::controls::SimpleColoredWidget(owner);
    background->setObjectName(QStringLiteral("audioSettingsBackground"));
    title = new ui::controls::PlainText(background);
    close = new ui::controls::IconedButton(QStringLiteral("header_close"), background);
    close->setObjectName(QStringLiteral("audioSettingsClose"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &ui::controls::BaseButton::clicked, owner, [this] { owner->hide(); });
    deviceLabel = new ui::controls::PlainText(background);
    devices = new PlaybackDeviceCombobox(audio, background);
    devices->setFixedHeight(28_dpy);
    volume = new PlaybackVolumeSlider(audio, background);

    noiseLabel = new ui::controls::PlainText(background);
    noiseValue = new ui::controls::PlainText(background);
    noiseValue->setObjectName(QStringLiteral("noiseSuppressionValue"));
    noiseSlider = new ui::controls::Slider(Qt::Horizontal, false, true, background);
    noiseSlider->setObjectName(QStringLiteral("noiseSuppression"));
    // The facade counts in negative decibels and the slider in positive steps, so the limit is
    // negated: with a strongest suppression of -50 dB the slider runs from 0 to 50, and a higher
    // position means stronger suppression.
    noiseSlider->setRange(0, -core::facade::Audio::strongestNoiseSuppression());
    connect(noiseSlider, &QSlider::valueChanged, this, [this](int value) { supressorSliderChanged(value); });
    separator = new ui::controls::Separator(background);
    separator->setFixedHeight(1_dpy);

    // Made without a parent; it gets one when its layout is added to the background's layout
    // further down.
    monitoringHeader = new ui::tools::common::SectionHeader();
    monitoringHeader->setObjectName(QStringLiteral("monitoringHeader"));
    monitoringHeader->setFixedWidth(300_dpx);
    // Queued, so the frame starts to roll after the header has finished with its own change, and
    // the handler reads isExpanded() as it stands by then.
    connect(
        monitoringHeader, &ui::tools::common::SectionHeader::expandedChanged, this,
        [this] { onAudioMonitoringExpandedChanged(); }, Qt::QueuedConnection);
    monitoringFrame = new ui::containers::RollFrame(ui::containers::RollOrientation::Vertical, background);
    monitoringFrame->setObjectName(QStringLiteral("monitoringFrame"));
    monitoringFrame->setGeometryRule(ui::containers::GeometryRule::FollowFrame);
    monitoringFrame->setFixedWidth(300_dpx);
    auto* const switches = new QWidget(monitoringFrame);
    auto* const switchesLayout = new QVBoxLayout(switches);
    switchesLayout->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
    switchesLayout->setSpacing(16_dpy);
    auto makeSwitch = [switches](char const* name) {
        auto* const box = new ui::controls::CheckBox(switches, false, ui::controls::CheckBox::SwitcherStyle);
        box->setObjectName(QLatin1String(name));
        box->setWordWrap(true);
        return box;
    };
    microphones = makeSwitch("monitorMicrophones");
    // A rolling frame inside the rolling section: it unfolds on its own between the microphone
    // switch and the playlist switch.
    descriptionFrame = new ui::containers::RollFrame(ui::containers::RollOrientation::Vertical, switches);
    descriptionFrame->setObjectName(QStringLiteral("monitorMicrophonesDescription"));
    descriptionFrame->setGeometryRule(ui::containers::GeometryRule::FollowFrame);
    description = new ui::controls::PlainText(descriptionFrame);
    description->setWordWrap(true);
    descriptionFrame->setWidget(description);
    playlist = makeSwitch("monitorAudioPlaylist");
    videoSources = makeSwitch("monitorVideoSources");
    switchesLayout->addWidget(microphones, 0, Qt::AlignLeft);
    switchesLayout->addWidget(descriptionFrame);
    switchesLayout->addWidget(playlist, 0, Qt::AlignLeft);
    switchesLayout->addWidget(videoSources, 0, Qt::AlignLeft);
    monitoringFrame->setWidget(switches);
    // A rolled-in frame is hidden as well, because a box layout skips hidden widgets together with
    // their spacing. Left visible at no height, the description would keep a second gap of 16
    // points between the switches. This is also why unfolding has to call show() first.
    for (ui::containers::RollFrame* const frame : {monitoringFrame, descriptionFrame})
        connect(frame, &ui::containers::RollFrame::rolledIn, this, [frame] { frame->hide(); });

    // The setting is written on the user's click, with the box's new state; the setChecked() calls
    // further down just display a stored value. The next two switches work the same way.
    connect(microphones, &ui::controls::BaseButton::clicked, this, [this] {
        if (audio)
            audio->setMonitoringMicrophones(microphones->isChecked());
    });
    connect(playlist, &ui::controls::BaseButton::clicked, this, [this] {
        if (audio)
            audio->setMonitoringAudioPlaylist(playlist->isChecked());
    });
    connect(videoSources, &ui::controls::BaseButton::clicked, this, [this] {
        if (audio)
            audio->setMonitoringVideoSources(videoSources->isChecked());
    });

    shadow.setColor(QColor(0, 0, 0, 128));
    shadow.setBlurStrength(3_dpx);

    // The window's own layout leaves room for the shadow, which falls 2 points low.
    auto* const outer = new QVBoxLayout(owner);
    outer->setSpacing(0);
    // The window takes its size from its content, so it grows and shrinks when a section rolls out
    // or in. The background's layout has the same constraint, which passes the change outwards.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    if (translucent) {
        // The blur spreads half its window width to each side, and the offset moves the shadow
        // down. With a half of 4 and an offset of (0, 2) the margins are 4 left, 2 above, 4 right
        // and 6 below. The clamp at 0 covers an offset larger than the spread.
        int const half = ui::helpers::gauss_window_width(ui::helpers::considerDpiX(3)) / 2;
        QPoint const offset = ui::helpers::considerDpi(QPoint(0, 2));
        outer->setContentsMargins(std::max(half - offset.x(), 0), std::max(half - offset.y(), 0),
                                  std::max(half + offset.x(), 0), std::max(half + offset.y(), 0));
        auto* const corners = new ui::common::widget_effects::RoundedCorners();
        corners->setRadii(8_dpx, 8_dpy);
        background->setGraphicsEffect(corners);
    } else {
        // Room for the edge of the opaque frame, at least one pixel even if scaling gives 0.
        int const e = std::max(1, ui::helpers::considerDpiX(1));
        outer->setContentsMargins(e, e, e, e);
    }
    outer->addWidget(background);

    auto* const content = new QVBoxLayout(background);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->setSizeConstraint(QLayout::SetFixedSize);

    auto* const upper = new QVBoxLayout;
    upper->setContentsMargins(16_dpx, 15_dpy, 16_dpx, 14_dpy);
    upper->setSpacing(0);
    auto* const titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(title, 0, Qt::AlignLeft);
    titleRow->addStretch(1);
    titleRow->addWidget(close);
    upper->addLayout(titleRow);
    upper->addSpacing(23_dpy);
    upper->addWidget(deviceLabel);
    upper->addSpacing(4_dpy);
    upper->addWidget(devices);
    upper->addSpacing(16_dpy);
    upper->addWidget(volume);
    content->addLayout(upper);
    content->addWidget(separator);

    auto* const noise = new QVBoxLayout;
    noise->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
    noise->setSpacing(1_dpy);
    auto* const noiseRow = new QHBoxLayout;
    noiseRow->setContentsMargins(0, 0, 0, 0);
    noiseRow->addWidget(noiseLabel, 0, Qt::AlignLeft);
    noiseRow->addStretch(1);
    noiseRow->addWidget(noiseValue, 0, Qt::AlignRight);
    noise->addLayout(noiseRow);
    noise->addWidget(noiseSlider);
    content->addLayout(noise);

    auto* const monitoring = new QVBoxLayout;
    monitoring->setContentsMargins(0, 0, 0, 0);
    monitoring->setSpacing(0);
    monitoring->addWidget(monitoringHeader);
    monitoring->addWidget(monitoringFrame);
    content->addLayout(monitoring);

    // The stored values, followed from now on.
    noiseSuppressionChanged();
    // Without the facade the three switches start off.
    microphones->setChecked(audio && audio->isMonitoringMicrophones());
    // The facade's signals are connected after this, so the description has to be matched to the
    // switch by hand the first time.
    showMicrophonesDescription(microphones->isChecked());
    playlist->setChecked(audio && audio->isMonitoringAudioPlaylist());
    videoSources->setChecked(audio && audio->isMonitoringVideoSources());
    if (audio) {
        connect(audio, &core::facade::Audio::noiseSuppressionChanged, this, [this] { noiseSuppressionChanged(); });
        // The description follows the reported value rather than the click, so it also moves when
        // the setting is changed from elsewhere.
        connect(audio, &core::facade::Audio::monitoringMicrophonesChanged, this, [this](bool on) {
            microphones->setChecked(on);
            showMicrophonesDescription(on);
        });
        connect(audio, &core::facade::Audio::monitoringAudioPlaylistChanged, playlist,
                &ui::controls::CheckBox::setChecked);
        connect(audio, &core::facade::Audio::monitoringVideoSourcesChanged, videoSources,
                &ui::controls::CheckBox::setChecked);
    }

    retranslate();
    // The manager may be missing. The direct call after this gives the controls their first
    // colours and fonts, which no signal would bring.
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
    onThemeChanged();

    // The monitoring section starts folded.
    monitoringFrame->rollIn();
    // Hidden at once instead of waiting for rolledIn, so that the window's first size already
    // leaves the section out.
    monitoringFrame->hide();
}

void AudioSettingsPopup::Impl::retranslate()
{
    title->setText(QCoreApplication::translate("SettingsDialog", "Audio Settings"));
    deviceLabel->setText(QCoreApplication::translate("AudioPlaybackDevice", "Audio Playback Device"));
    noiseLabel->setText(QCoreApplication::translate("SettingsDialog", "Microphone Noise Suppression"));
    // The value label is translated text too, unit included, so it is written anew from the stored
    // value.
    noiseSuppressionChanged();
    monitoringHeader->setText(QCoreApplication::translate("AudioPlaybackDevice", "Audio Monitoring"));
    microphones->setText(QCoreApplication::translate("SettingsDialog", "Listen to the sounds from microphones"));
    description->setText(QCoreApplication::translate(
        "SettingsDialog", "All added microphones and system sounds will be played back through the audio playback "
                          "device for testing purposes."));
    playlist->setText(QCoreApplication::translate("SettingsDialog", "Listen to the sounds from audio playlist"));
    videoSources->setText(QCoreApplication::translate("SettingsDialog", "Listen to the sounds from video sources"));
}

// Without a theme it returns early and the controls keep what they have until themeChanged brings
// the next call.
void AudioSettingsPopup::Impl::onThemeChanged()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    fill = theme->backgroundLight();
    background->setColor(fill);
    QFont titleFont = theme->titleFont();
    titleFont.setPixelSize(12_dpy);
    titleFont.setWeight(QFont::Medium);
    QFont textFont = theme->textFont();
    textFont.setPixelSize(12_dpy);
    // The theme's pressed text colour serves the headings, and its disabled one the decibel value,
    // so the two differ in weight on the same row.
    QColor const strong = theme->text().color(State(0, VisualState::pressed));
    for (ui::controls::PlainText* const label : {title, deviceLabel, noiseLabel}) {
        label->setTextColor(strong);
        label->setFont(titleFont);
    }
    noiseValue->setTextColor(theme->text().color(State(0, VisualState::disabled)));
    noiseValue->setFont(textFont);
    description->setTextColor(theme->warningColor());
    description->setFont(textFont);
    devices->setFont(textFont);
    separator->setFillColor(theme->backgroundDark());
    separator->setBackgroundColor(theme->backgroundDark());
    edge = ui::helpers::frameEdgeColor(theme->windowStrokeColor(), theme->backgroundLight());
    // The fill and the edge take effect only in paintEvent(), so the outer window must be asked to
    // repaint.
    owner->update();
}

// Turns slider steps back into decibels: position 30 is stored as -30. The label beside the slider
// is not set here; it follows when the facade reports the change.
void AudioSettingsPopup::Impl::supressorSliderChanged(int value)
{
    if (audio)
        audio->setNoiseSuppression(-value);
}

// Shows the stored value in both places: at -20 dB the label reads -20 and the slider stands at
// 20. Without the facade both show 0.
void AudioSettingsPopup::Impl::noiseSuppressionChanged()
{
    int const decibels = audio ? audio->noiseSuppression() : 0;
    noiseValue->setText(QCoreApplication::translate("AudioPlaybackDevice", "%1 dB").arg(decibels));
    // Without the blocker setValue() would emit valueChanged, and supressorSliderChanged() would
    // write the value just read back to the facade.
    QSignalBlocker const quiet(noiseSlider);
    noiseSlider->setValue(-decibels);
}

// show() comes before rollOut() because an earlier rollIn() has ended with the frame hidden. On
// folding, the hiding is left to the rolledIn handler, so that the rolling itself can be seen.
void AudioSettingsPopup::Impl::onAudioMonitoringExpandedChanged()
{
    if (monitoringHeader->isExpanded()) {
        monitoringFrame->show();
        monitoringFrame->rollOut(false);
    } else {
        monitoringFrame->rollIn();
    }
}

// Keeps the same order as the monitoring section: show, then roll out; or roll in and let the
// rolledIn handler hide the frame.
void AudioSettingsPopup::Impl::showMicrophonesDescription(bool on)
{
    if (on) {
        descriptionFrame->show();
        descriptionFrame->rollOut(false);
    } else {
        descriptionFrame->rollIn();
    }
}

// The Impl constructor merely stores its arguments. The building waits for the body, when d is
// set, because the event overrides below read d and the window can receive events while it is
// being set up.
AudioSettingsPopup::AudioSettingsPopup(core::facade::Audio* audio, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, audio))
{
    setObjectName(QStringLiteral("audioSettingsPopup"));
    d->build();
}

AudioSettingsPopup::~AudioSettingsPopup() = default;

// A see-through window paints just the shadow, since the background child draws the body over it.
// An opaque window has no shadow margins and paints a frame in the theme's colours instead.
void AudioSettingsPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!d->translucent) {
        ui::helpers::paintOpaqueFrame(&painter, rect(), d->fill, d->edge);
        return;
    }
    d->shadow.drawShadow(&painter, rect());
}

void AudioSettingsPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit shown();
}

void AudioSettingsPopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit hidden();
}

// Global coordinates, because the window moves with the drag and local ones would shift along with
// it.
void AudioSettingsPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        d->lastPress = event->globalPos();
    QWidget::mousePressEvent(event);
}

void AudioSettingsPopup::mouseMoveEvent(QMouseEvent* event)
{
    // An equality, not a bit test: the drag pauses while a second button is held.
    if (event->buttons() == Qt::LeftButton) {
        QPoint const now = event->globalPos();
        // A step from (500, 300) to (510, 305) moves the window by (10, 5). The new point is
        // stored afterwards so that the next step counts from here; otherwise the shifts would add
        // up.
        move(pos() + now - d->lastPress);
        d->lastPress = now;
    }
    QWidget::mouseMoveEvent(event);
}

// Qt sends LanguageChange when a translator is installed or removed, and the texts have to be
// fetched again then.
void AudioSettingsPopup::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::tools::audio

#include "moc_audio_settings_popup.cpp"
