#pragma once

namespace ui::common::types {

enum class DpiAxis
{
    horizontal,
    vertical,
};

// A length in design points along one axis; it becomes pixels through the screen's DPI of that axis when used as
// a number. The integer and the floating conversions round differently: the integer one drops the point value's
// fraction before it scales, the floating one keeps it. Horizontal and vertical lengths are distinct types, so
// that neither is scaled by the other axis's DPI.
template <DpiAxis axis> class DpiLength
{
public:
    DpiLength() = default;
    DpiLength(double points) : m_points(points) {}
    DpiLength(int points) : m_points(points) {}

    // Scaled in floating point: dpi * points / 72.0.
    operator double() const;
    // Scaled in integers from the truncated point value: (trunc(points) * dpi) / 72.
    operator int() const;
    DpiLength operator-() const { return DpiLength(-m_points); }

private:
    double m_points = 0.0;
};

using DPIX = DpiLength<DpiAxis::horizontal>;
using DPIY = DpiLength<DpiAxis::vertical>;

// a minus the integer conversion.
template <DpiAxis axis> int operator-(int a, DpiLength<axis> const& b)
{
    return a - static_cast<int>(b);
}

template <DpiAxis axis> double operator-(double x, DpiLength<axis> const& b)
{
    return x - static_cast<double>(b);
}

// The floating sum, truncated toward zero.
template <DpiAxis axis> int operator+(int a, DpiLength<axis> const& b)
{
    return static_cast<int>(a + static_cast<double>(b));
}

template <DpiAxis axis> double operator+(double x, DpiLength<axis> const& b)
{
    return x + static_cast<double>(b);
}

// The conversions are compiled once, in dpi.cpp.
extern template class DpiLength<DpiAxis::horizontal>;
extern template class DpiLength<DpiAxis::vertical>;

} // namespace ui::common::types

// Lengths in design points: 16_dpx, 32_dpy, 0.5_dpx.
ui::common::types::DPIX operator""_dpx(unsigned long long points);
ui::common::types::DPIX operator""_dpx(long double points);
ui::common::types::DPIY operator""_dpy(unsigned long long points);
ui::common::types::DPIY operator""_dpy(long double points);
