#include "ui/common/types/dpi.h"

#include "ui/helpers/dpi.h"

namespace ui::common::types {

DPIX::operator double() const
{
    return helpers::considerDpiX(m_points);
}

DPIX::operator int() const
{
    return helpers::considerDpiX(static_cast<int>(m_points));
}

int operator-(int a, DPIX const& b)
{
    return a - static_cast<int>(b);
}

double operator-(double x, DPIX const& b)
{
    return x - static_cast<double>(b);
}

int operator+(int a, DPIX const& b)
{
    return static_cast<int>(a + static_cast<double>(b));
}

double operator+(double x, DPIX const& b)
{
    return x + static_cast<double>(b);
}

DPIY::operator double() const
{
    return helpers::considerDpiY(m_points);
}

DPIY::operator int() const
{
    return helpers::considerDpiY(static_cast<int>(m_points));
}

int operator-(int a, DPIY const& b)
{
    return a - static_cast<int>(b);
}

double operator-(double x, DPIY const& b)
{
    return x - static_cast<double>(b);
}

int operator+(int a, DPIY const& b)
{
    return static_cast<int>(a + static_cast<double>(b));
}

double operator+(double x, DPIY const& b)
{
    return x + static_cast<double>(b);
}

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
