/*
 * Implements the pieces of the tools window: a bar of live figures, a header around it, a
 * captioned button, and a panel of four such buttons over the streaming panel. Engine state
 * arrives through facade signals: samples refill the figures, recording and mute changes update
 * the buttons, and the button panel sends streaming and recording state on for the header to show.
 * Clicks travel the other way, into the facades. Facade pointers may be null, and the widgets are
 * then still built. Figures, title and captions are translated anew when the language changes.
 */
#include "ui/dialogs/overlay/tools_parts.h"

#include "core/facade/audio.h"
#include "core/facade/facades.h"
#include "core/facade/settings.h"
#include "core/facade/streaming.h"
#include "core/facade/telemetry.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/settings/types/resolution.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/overlay/streaming_panel.h"
#include "ui/dialogs/rtmp_connect/server_item_base.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QtGlobal>

#include <chrono>

namespace ui::dialogs::overlay {

using common::types::DPIX;
using common::types::DPIY;

// Looks the theme up on each call, so code that calls it while painting gets the theme then in
// force. White stands in when there is no theme.
QColor toolsForeground()
{
    auto const theme = common::currentTheme();
    return theme ? theme->text().normal(0) : QColor(Qt::white);
}

namespace {

// Shares the server items' formatter, so the clocks on the buttons read like the durations there.
QString toolsClockText(qint64 milliseconds)
{
    return rtmp_connect::ServerItemBase::durationText(std::chrono::milliseconds(milliseconds));
}

// The header's and the button row's ground: a rounded plate in the theme's dark ground colour.
void paintPartGround(QWidget* part)
{
    QPainter painter(part);
    painter.setRenderHint(QPainter::Antialiasing);
    auto const theme = common::currentTheme();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme ? theme->backgroundDark() : QColor(QStringLiteral("#1e1e1e")));
    painter.drawRoundedRect(part->rect(), DPIX(6), DPIY(6));
}

} // namespace

// ---- telemetry

class TelemetryBar::Impl
{
public:
    core::facade::Telemetry* telemetry = nullptr;
    core::facade::Settings* settings = nullptr;
    controls::PlainText* fps = nullptr;
    controls::PlainText* cpu = nullptr;
    controls::PlainText* ram = nullptr;
    controls::PlainText* res = nullptr;
    // The latest sample, kept because a change of language or resolution refills the texts without
    // a new one arriving.
    core::facade::TelemetrySample sample;

    // Rewrites the four texts together from the kept sample and the current resolution, so callers
    // needn't know which of them changed.
    void fill()
    {
        fps->setText(QCoreApplication::translate("GameOverlayDialog", "FPS %1").arg(sample.outputFps));
        // The load is a fraction and the cast drops the decimals: 0.256 becomes 25. The second
        // percent sign is no place marker and stays in the text.
        cpu->setText(QCoreApplication::translate("GameOverlayDialog", "CPU %1%").arg(int(sample.cpuLoad * 100)));
        ram->setText(QCoreApplication::translate("GameOverlayDialog", "RAM %1").arg(memoryText(sample.memoryUsage)));
        QSize const size = settings ? core::video::resolution::size(settings->resolution()) : QSize();
        res->setText(
            QCoreApplication::translate("GameOverlayDialog", "RES %1X%2").arg(size.width()).arg(size.height()));
    }
};

TelemetryBar::TelemetryBar(core::facade::Telemetry* telemetry, core::facade::Settings* settings, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>())
{
    d->telemetry = telemetry;
    d->settings = settings;
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DPIX(10));
    // Goes through the addresses of the fields so that one loop can create and store the labels.
    // The list's order is their order from left to right.
    for (controls::PlainText** text : {&d->fps, &d->cpu, &d->ram, &d->res}) {
        *text = new controls::PlainText(this);
        (*text)->setFont(fonts::regular(7));
        (*text)->setTextColor(toolsForeground());
        layout->addWidget(*text);
    }
    layout->addStretch(1);
    if (telemetry) {
        // Connected before the sampling starts, so that a sample delivered during start() isn't
        // missed.
        connect(telemetry, &core::facade::Telemetry::sampled, this, [this](core::facade::TelemetrySample const& s) {
            d->sample = s;
            d->fill();
        });
        telemetry->start(1000);
        // Takes what is known already, so the bar needn't wait up to a second for its first
        // figures.
        d->sample = telemetry->current();
    }
    if (settings)
        connect(settings, &core::facade::Settings::resolutionChanged, this, [this] { d->fill(); });
    // Also runs without telemetry, and then shows the default-constructed sample.
    d->fill();
}

TelemetryBar::~TelemetryBar() = default;

// Integer division drops the remainder at each step, so values round down: 1536 bytes give "1KB",
// and 1500 MB give "1GB".
QString TelemetryBar::memoryText(std::uint64_t bytes)
{
    static char const* const units[] = {"B", "KB", "MB", "GB", "TB"};
    std::size_t unit = 0;
    // The second condition stops at the last unit, so a huge value keeps a large number there,
    // such as "5000TB", instead of running past the array.
    while (bytes >= 1024 && unit + 1 < std::size(units)) {
        bytes /= 1024;
        ++unit;
    }
    return QString::number(bytes) + QLatin1String(units[unit]);
}

QStringList TelemetryBar::texts() const
{
    return {d->fps->text(), d->cpu->text(), d->ram->text(), d->res->text()};
}

void TelemetryBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->fill();
    QWidget::changeEvent(event);
}

// ---- header

class Header::Impl
{
public:
    QLabel* icon = nullptr;
    controls::PlainText* title = nullptr;
    TelemetryBar* telemetry = nullptr;
    controls::IconedButton* settings = nullptr;
    controls::IconedButton* close = nullptr;
    // Streaming and recording are kept as separate flags because both can be on at once. The title
    // then says "Streaming", and when the stream ends it falls back to "Recording" without a new
    // recording signal.
    bool streaming = false;
    bool recording = false;

    void retitle()
    {
        char const* const text = streaming ? "Streaming" : recording ? "Recording" : "Vezmora";
        title->setText(QCoreApplication::translate("GameOverlayDialog", text));
    }
};

Header::Header(core::facade::Telemetry* telemetry, core::facade::Settings* settings, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>())
{
    setFixedSize(DPIX(360), DPIY(48));
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(DPIX(10), DPIY(4), DPIX(8), DPIY(4));
    layout->setSpacing(DPIX(8));
    d->icon = new QLabel(this);
    int const side = DPIY(28);
    d->icon->setPixmap(QIcon(::core::feature::manager()->uiFeatureManager()->applicationIconPath()).pixmap(side, side));
    d->icon->setFixedSize(side, side);
    auto* const texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    d->title = new controls::PlainText(this);
    d->title->setFont(fonts::regular(11));
    d->title->setTextColor(toolsForeground());
    d->telemetry = new TelemetryBar(telemetry, settings, this);
    texts->addWidget(d->title);
    texts->addWidget(d->telemetry);
    d->settings = new controls::IconedButton(QStringLiteral("common_settings"), this);
    d->close = new controls::IconedButton(QStringLiteral("header_close"), this);
    for (controls::IconedButton* button : {d->settings, d->close}) {
        button->setFixedSize(DPIX(24), DPIY(24));
        button->setIconSize(QSize(DPIX(18), DPIY(18)));
        button->setCursor(Qt::PointingHandCursor);
        // A transparent ground lets the header's rounded plate show through behind the two
        // buttons.
        button->setBackgroundColor(common::ColorTable(QColor(Qt::transparent)));
    }
    layout->addWidget(d->icon);
    // The texts take the spare width, which pushes the two buttons to the right edge.
    layout->addLayout(texts, 1);
    layout->addWidget(d->settings);
    layout->addWidget(d->close);
    connect(d->settings, &controls::BaseButton::clicked, this, &Header::settingsClicked);
    connect(d->close, &controls::BaseButton::clicked, this, &Header::closeClicked);
    d->retitle();
}

Header::~Header() = default;

QString Header::title() const
{
    return d->title->text();
}

TelemetryBar* Header::telemetryBar() const
{
    return d->telemetry;
}

void Header::onStreamingStateChanged(bool streaming)
{
    d->streaming = streaming;
    d->retitle();
}

void Header::onRecordingStateChanged(bool recording)
{
    d->recording = recording;
    d->retitle();
}

void Header::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retitle();
    QWidget::changeEvent(event);
}

void Header::paintEvent(QPaintEvent*)
{
    paintPartGround(this);
}

// ---- captioned button

class CaptionedButton::Impl : public WidgetImplBase
{
public:
    Impl(CaptionedButton* button, QString const& path) : owner(button), path(path), icon(path) {}

    // Goes to the icon directly because setIcon() returns early for an unchanged path, while a new
    // theme may have another picture under the same key.
    void updateTheme() override
    {
        icon.setIcon(path);
        owner->update();
    }

    CaptionedButton* const owner;
    QString path;
    common::SvgIcon icon;
    QString caption;
    // Keeps the highlight on wherever the pointer is; Tabs uses it to mark the stream button while
    // the streaming panel is open.
    bool hoverLocked = false;
};

CaptionedButton::CaptionedButton(QString const& icon, QWidget* parent)
    : BaseButton(parent), d(std::make_unique<Impl>(this, icon))
{
    setFixedSize(DPIX(90), DPIY(70));
    setCursor(Qt::PointingHandCursor);
    // An icon that asks for a repaint and a change of button state both end in update(). qOverload
    // picks the version without arguments, as QWidget has several.
    connect(&d->icon, &common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
    connect(this, &BaseButton::stateChanged, this, qOverload<>(&QWidget::update));
}

CaptionedButton::~CaptionedButton() = default;

QString CaptionedButton::caption() const
{
    return d->caption;
}

// An unchanged caption returns early, so a running clock that sets the same text again costs no
// repaint.
void CaptionedButton::setCaption(QString const& caption)
{
    if (caption == d->caption)
        return;
    d->caption = caption;
    update();
}

void CaptionedButton::setIcon(QString const& icon)
{
    if (icon == d->path)
        return;
    d->path = icon;
    d->icon.setIcon(icon);
    update();
}

// The visual part is fixed at normal: hover and press show in the painted ground and not in the
// icon.
void CaptionedButton::setIconState(int id)
{
    d->icon.setState(ui::common::State(id, ui::common::VisualState::normal));
    update();
}

void CaptionedButton::lockHover(bool locked)
{
    d->hoverLocked = locked;
    update();
}

bool CaptionedButton::isHoverLocked() const
{
    return d->hoverLocked;
}

void CaptionedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto const theme = common::currentTheme();
    ui::common::VisualState const visual = currentState().visualState();
    if (d->hoverLocked || visual == ui::common::VisualState::hover || visual == ui::common::VisualState::pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme ? theme->backgroundLight() : QColor(QStringLiteral("#3a3a3a")));
        // Two pixels stay free on each side, so the highlights of neighbouring buttons don't touch
        // although the row has no spacing.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), DPIX(4), DPIY(4));
    }
    int const side = DPIY(28);
    QRect const iconRect((width() - side) / 2, DPIY(10), side, side);
    d->icon.draw(&painter, iconRect);
    painter.setPen(toolsForeground());
    painter.setFont(fonts::regular(9));
    // Before scaling, the icon covers y 10 to 37, as bottom() is the last row inside it. The
    // caption then starts at 41 and is 18 high, so it ends within the button's 70.
    painter.drawText(QRect(0, iconRect.bottom() + DPIY(4), width(), DPIY(18)), Qt::AlignCenter, d->caption);
}

// ---- tabs

class Tabs::Impl
{
public:
    Tabs* owner = nullptr;
    core::facade::Outputs* outputs = nullptr;
    core::facade::Audio* audio = nullptr;
    CaptionedButton* stream = nullptr;
    CaptionedButton* record = nullptr;
    CaptionedButton* snapshot = nullptr;
    CaptionedButton* sound = nullptr;
    StreamingPanel* panel = nullptr;
    // Runs only while a stream is on, and asks the panel for the duration at each tick. Recording
    // needs no such timer, since the outputs report its time themselves.
    QTimer streamClock;

    // Asks the panel for its state instead of keeping a flag here, so the panel must exist before
    // the first call.
    void captionStream()
    {
        if (panel->isStreaming())
            stream->setCaption(toolsClockText(panel->duration()));
        else
            stream->setCaption(QCoreApplication::translate("VideoWindow", "Stream"));
    }

    // Sets the caption only when stopped. In the other states the button may be showing the
    // recording time, which a change of language must not overwrite.
    void captionRecord()
    {
        using core::facade::RecordingState;
        RecordingState const state = outputs ? outputs->recordingState() : RecordingState::Stopped;
        if (state == RecordingState::Stopped)
            record->setCaption(QCoreApplication::translate("VideoWindow", "Record"));
    }

    // The caption names what a click will do, not the present state: a muted mix shows "Unmute".
    // Without audio the mix counts as not muted.
    void captionSound()
    {
        bool const muted = audio && audio->isMixMuted();
        // The icon's pictures: 0 crossed out, 1 sounding.
        sound->setIconState(muted ? 0 : 1);
        sound->setCaption(QCoreApplication::translate("GameOverlayDialog", muted ? "Unmute" : "Mute"));
    }

    void captionAll()
    {
        captionStream();
        captionRecord();
        snapshot->setCaption(QCoreApplication::translate("GameOverlayDialog", "Snapshot"));
        captionSound();
    }

    // Brings the record button in line with the engine and tells the header. It acts on the states
    // the engine reports, so a recording started or stopped elsewhere shows here too.
    void onRecordingState(core::facade::RecordingState state)
    {
        using core::facade::RecordingState;
        switch (state) {
        case RecordingState::Recording:
            record->activateState(1);
            record->setIcon(QStringLiteral("stop_record"));
            emit owner->recordingStateChanged(true);
            break;
        // No signal is sent for a pause, so the header goes on showing the recording title.
        case RecordingState::Paused:
            record->activateState(2);
            record->setIcon(QStringLiteral("stop_record"));
            break;
        case RecordingState::Stopped:
            record->activateState(0);
            record->setIcon(QStringLiteral("record"));
            captionRecord();
            emit owner->recordingStateChanged(false);
            break;
        // Passing states leave the button as it is until the engine reports where it has settled.
        case RecordingState::Starting:
        case RecordingState::Stopping:
            break;
        }
    }

    // A click stops a running or paused recording and starts one from the stopped state. During
    // starting or stopping it does nothing, so a quick second click can't send a conflicting
    // request.
    void onRecordClicked()
    {
        using core::facade::RecordingState;
        if (!outputs)
            return;
        RecordingState const state = outputs->recordingState();
        if (state == RecordingState::Recording || state == RecordingState::Paused) {
            outputs->stopRecording();
            record->setCaption(QCoreApplication::translate("VideoWindow", "Record"));
        } else if (state == RecordingState::Stopped) {
            // Set before the start, so that a time reported during the call replaces the zero and
            // isn't overwritten by it.
            record->setCaption(QStringLiteral("00:00:00"));
            outputs->startRecording();
        }
    }
};

Tabs::Tabs(core::facade::Facades* facades, QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->owner = this;
    d->outputs = facades ? &facades->outputs() : nullptr;
    d->audio = facades ? &facades->audio() : nullptr;
    // The same width as the header, and exactly four buttons of 90 before scaling.
    setFixedWidth(DPIX(360));
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, DPIY(4), 0, DPIY(4));
    layout->setSpacing(DPIY(4));
    auto* const buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    d->stream = new CaptionedButton(QStringLiteral("stream"), this);
    d->record = new CaptionedButton(QStringLiteral("record"), this);
    d->snapshot = new CaptionedButton(QStringLiteral("snapshot"), this);
    d->sound = new CaptionedButton(QStringLiteral("audio_volume"), this);
    for (CaptionedButton* button : {d->stream, d->record, d->snapshot, d->sound})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    d->panel = new StreamingPanel(d->outputs, facades ? &facades->streaming() : nullptr,
                                  facades ? &facades->settings().rtmpServers() : nullptr, this);
    // Hidden explicitly, so that the first click on the stream button finds it closed and opens
    // it.
    d->panel->hide();
    layout->addWidget(d->panel);

    d->streamClock.setInterval(100);
    connect(&d->streamClock, &QTimer::timeout, this, [this] { d->captionStream(); });
    connect(d->stream, &controls::BaseButton::clicked, this, [this] {
        // isHidden() tells whether the panel itself was hidden, whatever the state of the window
        // around it. isVisible() would also be false for an open panel in a hidden window.
        bool const open = d->panel->isHidden();
        d->panel->setVisible(open);
        d->stream->lockHover(open);
        adjustSize();
        // The window has to follow the new height as well. window() returns this widget when it
        // has no window above it, and it has then been resized already.
        if (QWidget* const window = this->window(); window != this)
            window->adjustSize();
    });
    connect(d->panel, &StreamingPanel::streamingStateChanged, this, [this](bool streaming) {
        if (streaming)
            d->streamClock.start();
        else
            d->streamClock.stop();
        // On a start this shows the clock without waiting for the first tick; on a stop it puts
        // the plain caption back, as no further tick will.
        d->captionStream();
        emit streamingStateChanged(streaming);
    });
    connect(d->record, &controls::BaseButton::clicked, this, [this] { d->onRecordClicked(); });
    connect(d->snapshot, &controls::BaseButton::clicked, this, [this] {
        if (d->outputs)
            d->outputs->takeSnapshot();
    });
    connect(d->sound, &controls::BaseButton::clicked, this, [this] {
        if (d->audio)
            d->audio->setMixMuted(!d->audio->isMixMuted());
        // Reads the mute state back from the facade instead of assuming that the click took
        // effect.
        d->captionSound();
    });
    if (d->outputs) {
        connect(d->outputs, &core::facade::Outputs::recordingStateChanged, this,
                [this](core::facade::RecordingState state) { d->onRecordingState(state); });
        connect(d->outputs, &core::facade::Outputs::recordingTimeChanged, this,
                [this](qint64 ms) { d->record->setCaption(toolsClockText(ms)); });
    }
    if (d->audio)
        connect(d->audio, &core::facade::Audio::mixMutedChanged, this, [this] { d->captionSound(); });
    // Comes last, because it reads the panel and writes to the four buttons.
    d->captionAll();
}

Tabs::~Tabs() = default;

CaptionedButton* Tabs::streamButton() const
{
    return d->stream;
}

CaptionedButton* Tabs::recordButton() const
{
    return d->record;
}

CaptionedButton* Tabs::snapshotButton() const
{
    return d->snapshot;
}

CaptionedButton* Tabs::soundButton() const
{
    return d->sound;
}

StreamingPanel* Tabs::streamingPanel() const
{
    return d->panel;
}

// The buttons hold finished text and can't translate it themselves, so the captions are set again
// here from the current state.
void Tabs::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->captionAll();
    QWidget::changeEvent(event);
}

void Tabs::paintEvent(QPaintEvent*)
{
    paintPartGround(this);
}

} // namespace ui::dialogs::overlay

#include "moc_tools_parts.cpp"
