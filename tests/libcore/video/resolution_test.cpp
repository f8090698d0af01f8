/*
 * Checks the resolution table of core::video::resolution against a copy written out by hand, and
 * the list of live renderer modes. Known rows are looked up in both directions, from number, name
 * and size to the type and back. What lies outside the table splits two ways: lookups by number or
 * name fall back to P720, while lookups by size, and questions about a Type that is no row, throw
 * std::invalid_argument. The one exception is isAlwaysEnabled(), which answers false.
 */
#include "libcore/settings/types/live_renderer_mode.h"
#include "libcore/settings/types/resolution.h"

#include <gtest/gtest.h>

#include <QSize>
#include <QString>

#include <climits>
#include <set>
#include <stdexcept>
#include <string>

namespace resolution = core::video::resolution;
using resolution::Type;

namespace {

// One expected row. Name and size must each be unique in the table, since each is also used to
// look the type up again.
struct Row
{
    int value;
    char const* name;
    QSize size;
    bool isDefault;
};

// The table users, settings and the remote-control API rely on; a typo in one row breaks stored choices.
Row const rows[] = {
    {1, "120p", {160, 120}, false},
    {2, "144p", {176, 144}, false},
    {3, "180p", {320, 180}, false},
    {4, "240p", {320, 240}, false},
    {5, "288p", {352, 288}, false},
    {6, "384p", {512, 384}, false},
    {7, "360p", {640, 360}, true},
    {8, "480p", {640, 480}, true},
    {9, "600p", {800, 600}, false},
    {10, "768p", {1024, 768}, false},
    {11, "720p", {1280, 720}, true},
    {12, "960p", {1280, 960}, false},
    {13, "1200p", {1600, 1200}, false},
    {14, "1080p", {1920, 1080}, true},
    {15, "1440p", {1920, 1440}, false},
    {16, "4K/2160p", {3840, 2160}, true},
    {17, "480p/vertical", {480, 640}, false},
    {18, "720p/vertical", {720, 1280}, false},
    {19, "1350p/vertical", {1080, 1350}, false},
    {20, "1080p/vertical", {1080, 1920}, false},
    {21, "2K/1440p", {2560, 1440}, false},
};

// Runs the call and returns the text of the std::invalid_argument it throws. If it throws nothing,
// the closing text comes back, which equals no expected message; any other exception passes
// through and fails the test.
template <typename Call> std::string invalidArgumentMessage(Call call)
{
    try {
        call();
    } catch (std::invalid_argument const& error) {
        return error.what();
    }
    return "no std::invalid_argument";
}

} // namespace

TEST(Resolution, EveryTypeHasItsNameSizeAndDefaultFlag)
{
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Type const type = resolution::intToType(row.value);
        EXPECT_EQ(resolution::typeToInt(type), row.value);
        EXPECT_EQ(resolution::name(type), QString::fromLatin1(row.name));
        EXPECT_EQ(resolution::size(type), row.size);
        EXPECT_EQ(resolution::isDefault(type), row.isDefault);
        // Only row 11, 1280 x 720, is always enabled; the other isDefault rows, such as 14, are
        // not.
        EXPECT_EQ(resolution::isAlwaysEnabled(type), row.value == 11);
        // The lookups the other way find the same row.
        EXPECT_EQ(resolution::nameToType(QString::fromLatin1(row.name)), type);
        EXPECT_EQ(resolution::type(row.size), type);
    }
}

TEST(Resolution, TypesAreAllTwentyOneInValueOrder)
{
    auto const all = resolution::types();
    ASSERT_EQ(all.size(), 21);
    for (int i = 0; i < all.size(); ++i) {
        // Numbers start at 1 while the index starts at 0: all[10] must be 11.
        EXPECT_EQ(resolution::typeToInt(all[i]), i + 1);
    }
    EXPECT_EQ(resolution::defaultType(), Type::P720);
    EXPECT_EQ(resolution::size(resolution::defaultType()), QSize(1280, 720));
}

TEST(Resolution, NumbersAndNamesOutsideTheTableGiveTheDefault)
{
    // 0 and 22 are the nearest misses on either side of the table's 1 to 21.
    for (int value : {0, 22, -1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(resolution::intToType(value), Type::P720) << value;
    }
    // Names match exactly, case included.
    for (char const* name : {"720P", "", " 720p", "720p ", "4k/2160p", "1080", "vertical"}) {
        EXPECT_EQ(resolution::nameToType(QString::fromLatin1(name)), Type::P720) << name;
    }
    EXPECT_EQ(resolution::nameToType(QStringLiteral("2K/1440p")), Type::P1440_2K);
    EXPECT_EQ(resolution::nameToType(QStringLiteral("4K/2160p")), Type::P2160_4K);
}

TEST(Resolution, SizeLookupsAreExact)
{
    EXPECT_EQ(resolution::type(QSize(1280, 720)), Type::P720);
    // The portrait sizes are their own types, not the landscape ones turned round.
    EXPECT_EQ(resolution::type(QSize(720, 1280)), Type::P720Vertical);
    EXPECT_EQ(resolution::type(QSize(2560, 1440)), Type::P1440_2K);
    // One pixel too high, an empty size, the invalid size of a default QSize, and 2K turned round,
    // which has no vertical row.
    for (QSize const size : {QSize(1280, 721), QSize(0, 0), QSize(-1, -1), QSize(1440, 2560)}) {
        EXPECT_EQ(invalidArgumentMessage([&] { resolution::type(size); }), "Not relevant resolution type")
            << size.width() << "x" << size.height();
    }
}

TEST(Resolution, ValuesOutsideTheTableAreRefused)
{
    for (int value : {0, 22, -5}) {
        SCOPED_TRACE(value);
        // The cast makes a Type that is no row; intToType() would turn the number into the
        // default.
        auto const type = static_cast<Type>(value);
        EXPECT_EQ(invalidArgumentMessage([&] { resolution::name(type); }), "Invalid resolution type");
        EXPECT_EQ(invalidArgumentMessage([&] { resolution::size(type); }), "Invalid resolution type");
        EXPECT_EQ(invalidArgumentMessage([&] { resolution::isDefault(type); }), "Invalid resolution type");
        EXPECT_FALSE(resolution::isAlwaysEnabled(type));
    }
}

TEST(LiveRendererMode, ListsAutomaticSoftwareAndOpenGLInOrder)
{
    using core::video::LiveRendererMode;
    auto const modes = core::video::enumLiveRendererModes();
    // Fatal, because modes[0] to modes[2] are read below.
    ASSERT_EQ(modes.size(), 3);
    EXPECT_EQ(static_cast<int>(modes[0]), 0);
    EXPECT_EQ(static_cast<int>(modes[1]), 1);
    EXPECT_EQ(static_cast<int>(modes[2]), 2);
    EXPECT_EQ(modes[2], LiveRendererMode::OpenGL);
}
