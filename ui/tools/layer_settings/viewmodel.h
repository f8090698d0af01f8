#pragma once

// The values the layer-settings panel and its presenter share: the turn directions, the record of the source row,
// and the lists of turns and of ways to fit a source into the layer, with the texts those are shown by.

#include "libcore/settings/types/source_type.h"

#include <QString>

#include <vector>

namespace ui::tools::layer_settings::viewmodel {

enum class RotateDirection
{
    Clockwise = 0,
    CounterClockwise = 1,
};

// What the source row shows of the layer's current source.
struct Source
{
    core::video::source::info::Type type = core::video::source::info::Type::None;
    // The source's display name.
    QString name;
};

// The quarter turns of a layer's transform in stepping order: 0, 1, 2, 3.
std::vector<int> enumRotations();
// The scale behaviours in list order: fit 0, fill 1, fit by height 2, fit by width 3, stretch 4.
std::vector<int> enumScaleBehaviors();
// The scale behaviour's text, translated in the context "Ballooned"; empty for a value outside the list.
QString scaleBehaviorText(int behavior);

} // namespace ui::tools::layer_settings::viewmodel
