#include "ui/tools/audio/device_settings.h"

#include "core/facade/audio.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/slider.h"
#include "ui/tools/audio/sound_effect_selector.h"
#include "ui/tools/common/back_button.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <list>
#include <optional>
#include <vector>

namespace ui::tools::audio {

using ui::common::State;
using ui::common::VisualState;

namespace {

// The slider moves in steps of this many milliseconds.
constexpr int kSyncStepMs = 10;

ui::controls::SimpleColoredWidget* makeBand(QWidget* parent, QMargins const& margins)
{
    auto* const band = new ui::controls::SimpleColoredWidget(parent);
    band->setContentsMargins(margins);
    auto* const row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    return band;
}

} // namespace

class DeviceSettings::Impl : public QObject
{
public:
    Impl(DeviceSettings* owner, core::facade::Facades* core, QString const& id) : owner(owner), core(core), id(id)
    {
        if (core)
            effectNames = core->audio().voiceEffects();
    }

    core::facade::Audio* audio() const { return core ? &core->audio() : nullptr; }

    void build();
    void createSoundEffectsWidget(QHBoxLayout* row);
    void retranslate();
    void onThemeChanged();
    void showSyncOffset();
    void syncOffsetSliderValueChanged(int value);
    void effectListChanged();
    void effectActivated(QString const& effect);
    void microphoneEffectChanged(QString const& effect);

    DeviceSettings* const owner;
    core::facade::Facades* const core;
    QString const id;
    // The engine's voice effects without its "no effect" entry, read once.
    QStringList effectNames;
    std::vector<ui::controls::SimpleColoredWidget*> bands;
    ui::tools::common::BackButton* back = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::PlainText* syncLabel = nullptr;
    ui::controls::Slider* syncSlider = nullptr;
    ui::controls::LineEdit* syncValue = nullptr;
    SoundEffectSelector* effects = nullptr;
};

void DeviceSettings::Impl::build()
{
    auto* const header = makeBand(owner, QMargins(8_dpx, 7_dpy, 16_dpx, 7_dpy));
    header->setObjectName(QStringLiteral("microphoneHeaderBand"));
    auto* const headerRow = static_cast<QHBoxLayout*>(header->layout());
    back = new ui::tools::common::BackButton(header);
    back->setObjectName(QStringLiteral("microphoneBack"));
    headerRow->addWidget(back, 0, Qt::AlignLeft | Qt::AlignVCenter);
    headerRow->addSpacing(8_dpx);
    title = new ui::controls::PlainText(header);
    title->setObjectName(QStringLiteral("microphoneTitle"));
    headerRow->addWidget(title, 1, Qt::AlignLeft | Qt::AlignVCenter);

    auto* const sync = makeBand(owner, QMargins(8_dpx, 7_dpy, 16_dpx, 7_dpy));
    sync->setObjectName(QStringLiteral("microphoneSyncBand"));
    auto* const syncRow = static_cast<QHBoxLayout*>(sync->layout());
    syncRow->setSpacing(11_dpx);
    auto* const block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    syncLabel = new ui::controls::PlainText(sync);
    syncLabel->setObjectName(QStringLiteral("microphoneSyncLabel"));
    block->addWidget(syncLabel);
    syncSlider = new ui::controls::Slider(Qt::Horizontal, false, false, sync);
    syncSlider->setObjectName(QStringLiteral("microphoneSyncSlider"));
    syncSlider->setRange(0, core::facade::Audio::maxSyncOffset() / kSyncStepMs);
    syncSlider->setPageStep(1);
    block->addWidget(syncSlider);
    syncRow->addLayout(block, 1);
    syncValue = new ui::controls::LineEdit(sync);
    syncValue->setObjectName(QStringLiteral("microphoneSyncValue"));
    syncValue->setReadonly(true);
    syncValue->setFixedSize(72_dpx, 30_dpy);
    syncRow->addWidget(syncValue, 0, Qt::AlignRight | Qt::AlignVCenter);
    showSyncOffset();

    auto* const effectsBand = makeBand(owner, QMargins(0, 0, 8_dpx, 0));
    effectsBand->setObjectName(QStringLiteral("microphoneEffectsBand"));
    createSoundEffectsWidget(static_cast<QHBoxLayout*>(effectsBand->layout()));

    auto* const filler = new ui::controls::SimpleColoredWidget(owner);
    filler->setObjectName(QStringLiteral("microphoneFiller"));
    bands = {header, sync, effectsBand, filler};

    // The gaps between the bands let the parent's ground show as thin lines.
    auto* const column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1_dpy);
    column->setAlignment(Qt::AlignTop);
    column->addWidget(header);
    column->addWidget(sync);
    column->addWidget(effectsBand);
    column->addWidget(filler, 1);

    connect(syncSlider, &QSlider::valueChanged, this, [this](int value) { syncOffsetSliderValueChanged(value); });
    connect(back, &ui::controls::BaseButton::clicked, this, [this] {
        if (this->core)
            this->core->layers().stopEditingObjects();
    });
    if (core::facade::Audio* const sound = audio()) {
        connect(sound, &core::facade::Audio::microphoneSyncOffsetChanged, this, [this](QString const& which, int) {
            if (which == id)
                showSyncOffset();
        });
        connect(sound, &core::facade::Audio::microphoneEffectChanged, this,
                [this](QString const& which, QString const& effect) {
                    if (which == id)
                        microphoneEffectChanged(effect);
                });
    }

    retranslate();
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
    onThemeChanged();
}

void DeviceSettings::Impl::createSoundEffectsWidget(QHBoxLayout* row)
{
    QStringList const offered = effectNames;
    effects = new SoundEffectSelector(
        [offered] {
            std::vector<EffectMenuPopup::EffectInfo> infos;
            for (QString const& name : offered)
                infos.push_back({name});
            return infos;
        },
        effectNames.isEmpty() ? QString() : effectNames.first(), row->parentWidget());
    effects->setObjectName(QStringLiteral("microphoneEffects"));
    row->addWidget(effects);
    if (core::facade::Audio* const sound = audio()) {
        QStringList const rows = sound->microphoneEffectRows(id);
        effects->setEffectList(std::list<QString>(rows.begin(), rows.end()));
    }
    connect(effects, &SoundEffectSelector::effectListChanged, this, [this] { effectListChanged(); });
    connect(effects, &SoundEffectSelector::effectActivated, this,
            [this](QString const& effect) { effectActivated(effect); });
    if (core::facade::Audio* const sound = audio())
        microphoneEffectChanged(sound->microphoneEffect(id));
}

void DeviceSettings::Impl::retranslate()
{
    QString name;
    if (core::facade::Audio* const sound = audio()) {
        std::optional<core::facade::MicrophoneInfo> const info = sound->microphone(id);
        if (info && info->systemSound)
            name = QCoreApplication::translate("AudioDevices", "System sound");
        else
            name = info ? info->name : id;
    }
    title->setText(core ? QCoreApplication::translate("AudioSources", "%1 Settings").arg(name) : QString());
    syncLabel->setText(QCoreApplication::translate("AudioDevices", "Sync Offset"));
    showSyncOffset();
}

void DeviceSettings::Impl::showSyncOffset()
{
    core::facade::Audio* const sound = audio();
    int const delay = sound ? std::max(sound->microphoneSyncOffset(id), 0) : 0;
    {
        // Shown, not set again: a stored delay between two steps (15 ms) would become the step below it.
        QSignalBlocker const quiet(syncSlider);
        syncSlider->setValue(delay / kSyncStepMs);
    }
    syncValue->setText(QCoreApplication::translate("AudioDevices", "%1 ms").arg(delay));
}

void DeviceSettings::Impl::syncOffsetSliderValueChanged(int value)
{
    if (core::facade::Audio* const sound = audio())
        sound->setMicrophoneSyncOffset(id, value * kSyncStepMs);
}

void DeviceSettings::Impl::effectListChanged()
{
    if (core::facade::Audio* const sound = audio()) {
        std::list<QString> const rows = effects->effectList();
        sound->setMicrophoneEffectRows(id, QStringList(rows.begin(), rows.end()));
    }
}

void DeviceSettings::Impl::effectActivated(QString const& effect)
{
    core::facade::Audio* const sound = audio();
    if (!sound)
        return;
    // A refused effect (one that cannot be built) leaves the engine's effect; the rows show that one again.
    if (!sound->setMicrophoneEffect(id, effect))
        effects->setSelectedEffect(sound->microphoneEffect(id));
}

void DeviceSettings::Impl::microphoneEffectChanged(QString const& effect)
{
    // The engine's report decides which rows are checked.
    effects->setSelectedEffect(effect);
}

void DeviceSettings::Impl::onThemeChanged()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    for (ui::controls::SimpleColoredWidget* const band : bands)
        band->setColor(theme->backgroundLight());
    QColor const text = theme->text().color(State(0, VisualState::hover));
    QFont font = theme->titleFont();
    font.setPixelSize(12_dpy);
    font.setWeight(QFont::Medium);
    for (ui::controls::PlainText* const label : {title, syncLabel}) {
        label->setTextColor(text);
        label->setFont(font);
    }
    syncValue->setTextColors(ui::common::ColorTable(text));
    syncValue->setFont(font);
}

DeviceSettings::DeviceSettings(core::facade::Facades* core, QString const& microphoneId, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, microphoneId))
{
    d->build();
}

DeviceSettings::~DeviceSettings() = default;

QString DeviceSettings::microphoneId() const
{
    return d->id;
}

void DeviceSettings::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::tools::audio

#include "moc_device_settings.cpp"
