/*
 * Converts between document pixels and bar pixels, without any widget or state.
 */
#include "ui/video/pdf/scroll_thumb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui::video::pdf {

std::optional<Thumb> scrollThumb(QRect const& view, int documentHeight, double barHeight, double shortest)
{
    if (documentHeight <= 0 || barHeight <= 0)
        return std::nullopt;
    double const document = documentHeight;
    Thumb thumb;
    // A view 250 high in a document of 1000 on a bar of 200 gives 50. The bar's height is applied
    // last, so it wins over `shortest`.
    thumb.length = std::min(std::max(view.height() / document * barHeight, shortest), barHeight);
    thumb.top = std::max(std::min(view.top() / document * barHeight, barHeight - thumb.length), 0.0);
    return thumb;
}

std::optional<int> jumpDistance(QRect const& view, int documentHeight, double barHeight, double shortest, int pointerY)
{
    std::optional<Thumb> const thumb = scrollThumb(view, documentHeight, barHeight, shortest);
    if (!thumb)
        return std::nullopt;
    if (std::abs(pointerY - thumb->top) < std::numeric_limits<double>::epsilon())
        return 0;
    // With that thumb at top 100 and the pointer at 75, (25 + 25) / 200 * 1000 moves the view up
    // 250.
    return static_cast<int>((thumb->length / 2 + (thumb->top - pointerY)) / barHeight * documentHeight);
}

} // namespace ui::video::pdf
