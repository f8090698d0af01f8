/*
 * Shows two engine values on sliders and tells the owner when one changes. Both setters pass
 * through one guard, which drops, clamps and cuts a value before it reaches its slider, and the
 * getters read the slider back. Nothing else here stores the values, so one dropped during a drag
 * is not applied when the user lets go.
 */
#include "ui/tools/virtual_background/chromakey/yuv_ellipsoid/algorithm_settings.h"

#include "ui/common/types/dpi.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/common/slidered_number_field.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui::tools::virtual_background::chromakey::yuv_ellipsoid {

namespace {

// One limit serves the sliders' range and the clamp, so a value that passes the clamp fits the
// slider.
int const maximumValue = 200;

// The slider's whole number, unless the user holds it: what they drag wins over what the engine reports meanwhile.
// A value beyond the sliders' range shows at its end (and a value that is no number not at all), rather than
// overflowing the conversion.
void showUnlessHeld(ui::tools::SlideredNumberField* slider, double value)
{
    // std::clamp hands a NaN back unchanged, so it must be caught before the conversion to int,
    // which is undefined for it.
    if (slider->isSliderDown() || std::isnan(value))
        return;
    // For example, 250.0 shows as 200, -3.5 as 0 and 199.9 as 199.
    slider->setValue(static_cast<int>(std::trunc(std::clamp(value, 0.0, double(maximumValue)))));
}

} // namespace

class AlgorithmSettings::Impl : public ui::WidgetImplBase
{
public:
    Impl() : spill(new ui::tools::SlideredNumberField()), smoothness(new ui::tools::SlideredNumberField())
    {
        spill->setRange(0, maximumValue);
        smoothness->setRange(0, maximumValue);
    }

    void retranslateUI() override
    {
        spill->setTitle(QCoreApplication::translate("Chromakey", "Spill suppression"));
        smoothness->setTitle(QCoreApplication::translate("Chromakey", "Smoothness"));
    }

    ui::tools::SlideredNumberField* const spill;
    ui::tools::SlideredNumberField* const smoothness;
};

AlgorithmSettings::AlgorithmSettings(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The sliders were made without a parent; adding them to the layout makes this widget their
    // parent, which then deletes them.
    layout->addWidget(d->spill);
    layout->addSpacing(14_dpy);
    layout->addWidget(d->smoothness);

    // As the call is queued, a listener that reads softness() gets the slider's value at that
    // later moment.
    connect(d->smoothness, &ui::tools::SlideredNumberField::valueChanged, this, &AlgorithmSettings::softnessChanged,
            Qt::QueuedConnection);
    connect(d->spill, &ui::tools::SlideredNumberField::valueChanged, this, &AlgorithmSettings::spillReductionChanged,
            Qt::QueuedConnection);
    d->retranslateUI();
}

AlgorithmSettings::~AlgorithmSettings() = default;

void AlgorithmSettings::setSoftness(double softness)
{
    showUnlessHeld(d->smoothness, softness);
}

double AlgorithmSettings::softness() const
{
    return d->smoothness->value();
}

void AlgorithmSettings::setSpillReduction(double spillReduction)
{
    showUnlessHeld(d->spill, spillReduction);
}

double AlgorithmSettings::spillReduction() const
{
    return d->spill->value();
}

ui::tools::SlideredNumberField* AlgorithmSettings::smoothnessSlider() const
{
    return d->smoothness;
}

ui::tools::SlideredNumberField* AlgorithmSettings::spillSlider() const
{
    return d->spill;
}

} // namespace ui::tools::virtual_background::chromakey::yuv_ellipsoid

#include "moc_algorithm_settings.cpp"
