/*
 * Presents the HSL keying settings as a column of controls and converts between them and a
 * Settings value. The controls themselves hold the state: setSettings() writes into them and
 * settings() reads them back, with no separate copy to keep in step. User changes from all
 * controls are joined into one queued signal that carries no values, so the receiver calls
 * settings().
 */
#include "ui/tools/virtual_background/chromakey/hsl/algorithm_settings.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/common/slidered_number_field.h"
#include "ui/tools/virtual_background/chromakey/hsl/channels.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace ui::tools::virtual_background::chromakey::hsl {

class AlgorithmSettings::Impl : public ui::WidgetImplBase
{
public:
    // The owner's QWidget part is already constructed at this point, so it can serve as parent;
    // the layout is added later by the owner's constructor.
    explicit Impl(AlgorithmSettings* owner)
        : spill(new ui::controls::CheckBox()), shrink(new ui::tools::SlideredNumberField()),
          channels(new HsvChannels(owner))
    {
        spill->setParent(owner);
        shrink->setParent(owner);
        shrink->setRange(0, 10);
    }

    // Holds all texts set by this class, so that a language change can repeat it; the channel
    // strips translate their balloons themselves.
    void retranslateUI() override
    {
        spill->setText(QCoreApplication::translate("Chromakey", "Spill suppression"));
        shrink->setTitle(QCoreApplication::translate("Chromakey", "Shrink contour"));
    }

    ui::controls::CheckBox* const spill;
    ui::tools::SlideredNumberField* const shrink;
    HsvChannels* const channels;
};

AlgorithmSettings::AlgorithmSettings() : QWidget(nullptr), d(std::make_unique<Impl>(this))
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->spill);
    layout->addSpacing(20_dpy);
    layout->addWidget(d->shrink);
    layout->addSpacing(14_dpy);
    layout->addWidget(d->channels);

    // Announced from the event loop, once per change, after the change is in place.
    connect(d->spill, &ui::controls::CheckBox::clicked, this, &AlgorithmSettings::settingsChanged,
            Qt::QueuedConnection);
    connect(d->shrink, &ui::tools::SlideredNumberField::valueChanged, this, &AlgorithmSettings::settingsChanged,
            Qt::QueuedConnection);
    // The three strips have separate signals, but receivers are not told which one changed.
    connect(d->channels, &HsvChannels::hueChanged, this, &AlgorithmSettings::settingsChanged, Qt::QueuedConnection);
    connect(d->channels, &HsvChannels::saturationChanged, this, &AlgorithmSettings::settingsChanged,
            Qt::QueuedConnection);
    connect(d->channels, &HsvChannels::luminanceChanged, this, &AlgorithmSettings::settingsChanged,
            Qt::QueuedConnection);
    // Gives the controls their first texts, which the Impl constructor leaves unset.
    d->retranslateUI();
}

AlgorithmSettings::~AlgorithmSettings() = default;

void AlgorithmSettings::setSettings(Settings const& settings)
{
    d->spill->setChecked(settings.spillSuppression);
    d->shrink->setValue(settings.shrinkContour);
    // Also tints the saturation strip. While the user is panning the hue strip, its curve ignores
    // the new value.
    d->channels->setHue(settings.hue);
    d->channels->setSaturation(settings.saturation);
    d->channels->setLuminance(settings.luminance);
}

Settings AlgorithmSettings::settings() const
{
    Settings settings;
    settings.spillSuppression = d->spill->isChecked();
    settings.shrinkContour = d->shrink->value();
    // The center read here may be negative, standing for the same hue one full turn higher.
    settings.hue = d->channels->hue();
    settings.saturation = d->channels->saturation();
    settings.luminance = d->channels->luminance();
    return settings;
}

HsvChannels* AlgorithmSettings::channels() const
{
    return d->channels;
}

} // namespace ui::tools::virtual_background::chromakey::hsl

#include "moc_algorithm_settings.cpp"
