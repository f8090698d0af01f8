#pragma once

namespace ui::common::types {

// A horizontal length in design points; it becomes pixels through the screen's horizontal DPI when used as a number.
// The integer and the floating conversions round differently: the integer one drops the point value's fraction
// before it scales, the floating one keeps it.
class DPIX
{
public:
    DPIX() = default;
    DPIX(double points) : m_points(points) {}
    DPIX(int points) : m_points(points) {}

    // Scaled in floating point: dpi * points / 72.0.
    operator double() const;
    // Scaled in integers from the truncated point value: (trunc(points) * dpi) / 72.
    operator int() const;
    DPIX operator-() const { return DPIX(-m_points); }

private:
    double m_points = 0.0;
};

// a minus the integer conversion.
int operator-(int a, DPIX const& b);
double operator-(double x, DPIX const& b);
// The floating sum, truncated toward zero.
int operator+(int a, DPIX const& b);
double operator+(double x, DPIX const& b);

// A vertical length in design points; it becomes pixels through the screen's vertical DPI when used as a number.
// The integer and the floating conversions round differently: the integer one drops the point value's fraction
// before it scales, the floating one keeps it.
class DPIY
{
public:
    DPIY() = default;
    DPIY(double points) : m_points(points) {}
    DPIY(int points) : m_points(points) {}

    // Scaled in floating point: dpi * points / 72.0.
    operator double() const;
    // Scaled in integers from the truncated point value: (trunc(points) * dpi) / 72.
    operator int() const;
    DPIY operator-() const { return DPIY(-m_points); }

private:
    double m_points = 0.0;
};

// a minus the integer conversion.
int operator-(int a, DPIY const& b);
double operator-(double x, DPIY const& b);
// The floating sum, truncated toward zero.
int operator+(int a, DPIY const& b);
double operator+(double x, DPIY const& b);

} // namespace ui::common::types

// Lengths in design points: 16_dpx, 32_dpy, 0.5_dpx.
ui::common::types::DPIX operator""_dpx(unsigned long long points);
ui::common::types::DPIX operator""_dpx(long double points);
ui::common::types::DPIY operator""_dpy(unsigned long long points);
ui::common::types::DPIY operator""_dpy(long double points);
