#pragma once

namespace ui::common {

// Where a dialog sits in the area its host places it in: each field is a distance from one edge of the area, -1
// when not set. Left wins over right and top over bottom; all four unset centres the dialog.
struct DialogWidgetIndents
{
    static constexpr int notSet = -1;

    DialogWidgetIndents() = default;
    DialogWidgetIndents(int right, int left, int top, int bottom) : right(right), left(left), top(top), bottom(bottom)
    {}

    int right = notSet;
    int left = notSet;
    int top = notSet;
    int bottom = notSet;
};

} // namespace ui::common
