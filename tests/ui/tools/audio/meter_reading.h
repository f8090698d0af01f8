#pragma once

// The level meter as a picture: which of its steps are lit, read from what it paints on a transparent ground. A lit
// step is opaque; an unlit one of a meter that is not muted is drawn at 40 % opacity.

#include "tests/support/pictures.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/audio/energy_bar.h"

#include <QImage>

#include <vector>

namespace audio_sources_test {

struct StepReading
{
    QColor colour;
    int alpha = 0;
};

// The centre pixel of each step, in device pixels as the meter lays them out.
inline std::vector<StepReading> readSteps(ui::tools::audio::EnergyBar& bar)
{
    using ui::common::types::DPIX;
    using ui::common::types::DPIY;
    QImage const picture = test_support::paintedAlone(bar);
    int const stride = int(DPIX(bar.stepSize().width() + bar.stepSpacing()));
    int const width = int(DPIX(bar.stepSize().width()));
    int const height = int(DPIY(bar.stepSize().height()));
    std::vector<StepReading> steps;
    for (int i = 0; i < bar.stepCount(); ++i) {
        QRgb const pixel = picture.pixel(i * stride + width / 2, height / 2);
        steps.push_back({QColor(qRed(pixel), qGreen(pixel), qBlue(pixel)), qAlpha(pixel)});
    }
    return steps;
}

// How many steps are drawn opaque, from the first one on.
inline int litInPicture(ui::tools::audio::EnergyBar& bar)
{
    int lit = 0;
    for (StepReading const& step : readSteps(bar)) {
        if (step.alpha < 250)
            break;
        ++lit;
    }
    return lit;
}

// What the meter's table gives for a value: its share of the steps, rounded half away from zero.
inline int litByTable(int value, int minimum, int maximum, int steps)
{
    if (maximum <= minimum)
        return 0;
    double const share = double(value - minimum) * steps / double(maximum - minimum);
    return int(share + 0.5);
}

} // namespace audio_sources_test
