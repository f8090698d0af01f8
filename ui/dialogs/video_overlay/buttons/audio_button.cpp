/*
 * Draws a microphone button with a narrow level bar over its icon. Impl keeps the IDs of the
 * microphones in the mix, fed by the audio facade's signals, and derives from them whether one is
 * unmuted. That answer picks the button's state and switches the timer that polls the levels, so
 * nothing is polled while all are muted. The bar's colour runs on a separate path: a state or
 * theme change starts an animation, whose steps are copied to the bar.
 */
#include "ui/dialogs/video_overlay/buttons/audio_button.h"

#include "core/facade/audio.h"
#include "core/facade/facades.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/dialogs/video_overlay/buttons/energy_bar.h"
#include "ui/dialogs/video_overlay/buttons/tool_button.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <set>

namespace ui::dialogs::video_overlay::buttons {

namespace {

// One reading every 33 ms makes about 30 a second.
int const kMeterIntervalMs = 33;
int const kMeterColourMs = 220;

} // namespace

class AudioButton::Impl : public ui::WidgetImplBase
{
public:
    // The order matters: inner and bar must exist before the calls at the end, which write to
    // them, and the known IDs must be read before updateMicrophones judges them. Without a facade
    // the set stays empty, and the button shows its muted state.
    Impl(AudioButton* owner, core::facade::Facades* core) : owner(owner), colour(QColor())
    {
        if (core)
            audio = &core->audio();

        inner = new ToolButton(QStringLiteral("dialogs/video_overlay/mic"), owner);
        inner->setObjectName(QStringLiteral("overlayAudioButton"));
        bar = new EnergyBar(owner);
        bar->setObjectName(QStringLiteral("overlayAudioLevel"));
        bar->setFixedSize(2_dpx, 28_dpy);
        bar->setColor(colour.currentColor());

        auto* const grid = new QGridLayout(owner);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(inner, 0, 0);
        auto* const row = new QHBoxLayout;
        row->setSpacing(0);
        row->setContentsMargins(7_dpx, 0, 0, 0);
        row->addWidget(bar, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // Goes into the same cell as the button, so the bar lies over it, 7 points from the left
        // edge.
        grid->addLayout(row, 0, 0);

        retranslateUI();

        meter.setInterval(kMeterIntervalMs);
        connect(&meter, &QTimer::timeout, this, &Impl::updateLevel);
        // this->owner names the field; a plain owner would mean the constructor's parameter, which
        // the lambda does not capture.
        connect(inner, &ui::controls::BaseButton::clicked, owner, [this] { emit this->owner->clicked(); });
        connect(inner, &ui::controls::BaseButton::stateChanged, this, &Impl::animateColour);
        connect(&colour, &ui::helpers::animation::Color::changed, this, &Impl::showColour, Qt::QueuedConnection);
        if (audio) {
            connect(audio, &core::facade::Audio::microphoneAdded, this, &Impl::onAdded, Qt::QueuedConnection);
            connect(audio, &core::facade::Audio::microphoneRemoved, this, &Impl::onRemoved, Qt::QueuedConnection);
            connect(audio, &core::facade::Audio::microphoneMutedChanged, this, &Impl::updateMicrophones);
            for (core::facade::MicrophoneInfo const& microphone : audio->microphones())
                known.insert(microphone.id);
        }
        updateMicrophones();
        animateColour();
    }

    void onAdded(QString const& id)
    {
        // The mix may have let it go again before this queued report arrived.
        if (audio && audio->isInMix(id))
            known.insert(id);
        updateMicrophones();
    }

    void onRemoved(QString const& id)
    {
        // Erasing an ID that was never entered has no effect, so a removal may arrive without its
        // addition.
        known.erase(id);
        updateMicrophones();
    }

    bool anyUnmuted() const
    {
        if (!audio)
            return false;
        // An empty set gives false, and an ID the facade no longer finds counts as muted.
        return std::any_of(known.cbegin(), known.cend(), [this](QString const& id) {
            std::optional<core::facade::MicrophoneInfo> const microphone = audio->microphone(id);
            return microphone && !microphone->muted;
        });
    }

    void updateMicrophones()
    {
        unmuted = anyUnmuted();
        if (unmuted) {
            // Starting a running QTimer would begin its interval again, so repeated updates could
            // delay the next reading.
            if (!meter.isActive())
                meter.start();
        } else {
            meter.stop();
        }
        showStateId();
    }

    // Adds 2 for muted and 1 for highlighted: 0 is unmuted, 1 unmuted and highlighted, 2 muted, 3
    // muted and highlighted.
    void showStateId() { inner->activateState((unmuted ? 0 : 2) + (highlighting ? 1 : 0)); }

    void updateLevel()
    {
        // The bar shows the loudest microphone, not a sum: levels of 0.2 and 0.7 give 0.7. With no
        // microphone it falls to 0.
        float level = 0.0f;
        if (audio)
            for (QString const& id : known)
                level = std::max(level, audio->microphoneLevel(id));
        bar->setLevel(level);
        bar->update();
    }

    void animateColour()
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        // The highlighted button takes the accent's text colour, the plain one the accent itself.
        QColor const target = highlighting ? theme->textAccent().normal(0) : theme->accent().normal(0);
        colour.transToColor(target, kMeterColourMs);
    }

    void showColour()
    {
        bar->setColor(colour.currentColor());
        bar->update();
    }

    void retranslateUI() override { inner->setToolTip(QCoreApplication::translate("VideoOverlay", "Audio Inputs")); }

    void updateTheme() override { animateColour(); }

    AudioButton* const owner;
    // Becomes null by itself when the facade's object is destroyed, which is why each use tests it
    // first.
    QPointer<core::facade::Audio> audio;
    ToolButton* inner = nullptr;
    EnergyBar* bar = nullptr;
    ui::helpers::animation::Color colour;
    QTimer meter;
    // The microphones of the mix it knows, by ID, in order.
    std::set<QString> known;
    // The result of the last updateMicrophones, kept so that a change of highlighting need not ask
    // the facade again.
    bool unmuted = false;
    bool highlighting = false;
};

AudioButton::AudioButton(core::facade::Facades* core, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core))
{}

AudioButton::~AudioButton() = default;

void AudioButton::setHighlighting(bool highlighting)
{
    if (d->highlighting == highlighting)
        return;
    // Stored before showStateId, which computes the state from it. The bar's colour is not touched
    // here; it follows the inner button's stateChanged.
    d->highlighting = highlighting;
    d->showStateId();
}

bool AudioButton::isHighlighting() const
{
    return d->highlighting;
}

int AudioButton::stateId() const
{
    return d->inner->activatedStateId();
}

bool AudioButton::isMeterRunning() const
{
    return d->meter.isActive();
}

double AudioButton::level() const
{
    return d->bar->level();
}

} // namespace ui::dialogs::video_overlay::buttons

#include "moc_audio_button.cpp"
