/*
 * Turns point lengths into pixels and defines the literals that create them. The type a length is
 * converted to selects the integer or the floating helper, and its axis selects the X or the Y
 * one.
 */
#include "ui/common/types/dpi.h"

#include "ui/helpers/dpi.h"

namespace ui::common::types {

namespace {

int considerDpi(DpiAxis axis, int points)
{
    return axis == DpiAxis::horizontal ? helpers::considerDpiX(points) : helpers::considerDpiY(points);
}

double considerDpi(DpiAxis axis, double points)
{
    return axis == DpiAxis::horizontal ? helpers::considerDpiX(points) : helpers::considerDpiY(points);
}

} // namespace

template <DpiAxis axis> DpiLength<axis>::operator double() const
{
    return considerDpi(axis, m_points);
}

template <DpiAxis axis> DpiLength<axis>::operator int() const
{
    // The cast picks the integer overload. At 96 DPI, 2.5 points give 2 * 96 / 72 = 2 here, but
    // 3.33 as a double.
    return considerDpi(axis, static_cast<int>(m_points));
}

// The header declares these two instantiations extern, so the conversion bodies are emitted here
// for other sources to link to.
template class DpiLength<DpiAxis::horizontal>;
template class DpiLength<DpiAxis::vertical>;

} // namespace ui::common::types

ui::common::types::DPIX operator""_dpx(unsigned long long points)
{
    return ui::common::types::DPIX(static_cast<double>(points));
}

ui::common::types::DPIX operator""_dpx(long double points)
{
    return ui::common::types::DPIX(static_cast<double>(points));
}

ui::common::types::DPIY operator""_dpy(unsigned long long points)
{
    return ui::common::types::DPIY(static_cast<double>(points));
}

ui::common::types::DPIY operator""_dpy(long double points)
{
    return ui::common::types::DPIY(static_cast<double>(points));
}
