#pragma once

// The DPI units' operators at the two logical DPIs the interface meets: 72 (every conversion the identity) and 96
// (where the integer and the floating paths part). The same table runs in two processes, one per DPI, since the
// DPI is read from the screen once per process.

#include "ui/common/types/dpi.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <type_traits>

namespace dpi_cases {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// The result types of the mixed operators: int stays int, double stays double, negation stays a length.
static_assert(std::is_same_v<decltype(10 + 5_dpx), int>);
static_assert(std::is_same_v<decltype(10 - 5_dpx), int>);
static_assert(std::is_same_v<decltype(10.0 + 5_dpx), double>);
static_assert(std::is_same_v<decltype(10.0 - 5_dpx), double>);
static_assert(std::is_same_v<decltype(-5_dpx), DPIX>);
static_assert(std::is_same_v<decltype(10 + 5_dpy), int>);
static_assert(std::is_same_v<decltype(10 - 5_dpy), int>);
static_assert(std::is_same_v<decltype(10.0 + 5_dpy), double>);
static_assert(std::is_same_v<decltype(-5_dpy), DPIY>);
static_assert(std::is_same_v<decltype(0.5_dpx), DPIX>);
static_assert(std::is_same_v<decltype(2_dpy), DPIY>);

struct IntCase
{
    char const* what;
    std::function<int()> compute;
    int at72;
    int at96;
};

struct DoubleCase
{
    char const* what;
    std::function<double()> compute;
    double at72;
    double at96;
};

inline std::vector<IntCase> intCases()
{
    return {
        {"int(16_dpx)", [] { return int(16_dpx); }, 16, 21},
        {"int(1_dpx)", [] { return int(1_dpx); }, 1, 1},
        {"int(3_dpx)", [] { return int(3_dpx); }, 3, 4},
        {"int(5_dpx)", [] { return int(5_dpx); }, 5, 6},
        {"int(DPIX())", [] { return int(DPIX()); }, 0, 0},
        {"int(DPIX(7))", [] { return int(DPIX(7)); }, 7, 9},
        // The integer path drops the fraction before it scales.
        {"int(DPIX(0.9))", [] { return int(DPIX(0.9)); }, 0, 0},
        {"int(DPIX(2.5))", [] { return int(DPIX(2.5)); }, 2, 2},
        {"int(DPIX(2.9))", [] { return int(DPIX(2.9)); }, 2, 2},
        {"int(1.5_dpx)", [] { return int(1.5_dpx); }, 1, 1},
        // Negative lengths truncate toward zero: -480 / 72 is -6, not -7.
        {"int(-5_dpx)", [] { return int(-5_dpx); }, -5, -6},
        {"int(DPIX(-2.5))", [] { return int(DPIX(-2.5)); }, -2, -2},
        {"int(-(-5_dpx))", [] { return int(-(-5_dpx)); }, 5, 6},
        // int minus a length: the integer path.
        {"10 - 5_dpx", [] { return 10 - 5_dpx; }, 5, 4},
        {"0 - DPIX(0.9)", [] { return 0 - DPIX(0.9); }, 0, 0},
        {"2 - 4.5_dpx", [] { return 2 - 4.5_dpx; }, -2, -3},
        {"10 - (-5_dpx)", [] { return 10 - (-5_dpx); }, 15, 16},
        // int plus a length: the floating path, the sum truncated toward zero.
        {"10 + 5_dpx", [] { return 10 + 5_dpx; }, 15, 16},
        {"10 + DPIX(0.9)", [] { return 10 + DPIX(0.9); }, 10, 11},
        {"-10 + 5_dpx", [] { return -10 + 5_dpx; }, -5, -3},
        {"0 + (-5_dpx)", [] { return 0 + (-5_dpx); }, -5, -6},
        // DPIY takes the same paths through the vertical DPI.
        {"int(16_dpy)", [] { return int(16_dpy); }, 16, 21},
        {"int(DPIY(0.9))", [] { return int(DPIY(0.9)); }, 0, 0},
        {"int(-5_dpy)", [] { return int(-5_dpy); }, -5, -6},
        {"10 - 5_dpy", [] { return 10 - 5_dpy; }, 5, 4},
        {"10 + 5_dpy", [] { return 10 + 5_dpy; }, 15, 16},
        {"-10 + 5_dpy", [] { return -10 + 5_dpy; }, -5, -3},
        {"10 + DPIY(0.9)", [] { return 10 + DPIY(0.9); }, 10, 11},
    };
}

inline std::vector<DoubleCase> doubleCases()
{
    return {
        {"double(16_dpx)", [] { return double(16_dpx); }, 16.0, 64.0 / 3},
        {"double(1_dpx)", [] { return double(1_dpx); }, 1.0, 4.0 / 3},
        {"double(DPIX())", [] { return double(DPIX()); }, 0.0, 0.0},
        {"double(DPIX(0.9))", [] { return double(DPIX(0.9)); }, 0.9, 1.2},
        {"double(0.5_dpx)", [] { return double(0.5_dpx); }, 0.5, 2.0 / 3},
        {"double(-5_dpx)", [] { return double(-5_dpx); }, -5.0, -20.0 / 3},
        {"10.0 + 5_dpx", [] { return 10.0 + 5_dpx; }, 15.0, 50.0 / 3},
        {"10.0 - 5_dpx", [] { return 10.0 - 5_dpx; }, 5.0, 10.0 / 3},
        {"0.25 + DPIX(0.9)", [] { return 0.25 + DPIX(0.9); }, 1.15, 1.45},
        {"double(16_dpy)", [] { return double(16_dpy); }, 16.0, 64.0 / 3},
        {"double(-5_dpy)", [] { return double(-5_dpy); }, -5.0, -20.0 / 3},
        {"10.0 + 5_dpy", [] { return 10.0 + 5_dpy; }, 15.0, 50.0 / 3},
        {"10.0 - 5_dpy", [] { return 10.0 - 5_dpy; }, 5.0, 10.0 / 3},
    };
}

// The test's premise: the process runs on a screen of that logical DPI.
inline void expectScreenDpi(int dpi)
{
    QScreen const* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(int(screen->logicalDotsPerInchX()), dpi);
    ASSERT_EQ(int(screen->logicalDotsPerInchY()), dpi);
}

inline void checkCases(int dpi)
{
    for (IntCase const& c : intCases())
        EXPECT_EQ(c.compute(), dpi == 72 ? c.at72 : c.at96) << c.what << " at " << dpi << " DPI";
    for (DoubleCase const& c : doubleCases())
        EXPECT_NEAR(c.compute(), dpi == 72 ? c.at72 : c.at96, 1e-9) << c.what << " at " << dpi << " DPI";
}

} // namespace dpi_cases
