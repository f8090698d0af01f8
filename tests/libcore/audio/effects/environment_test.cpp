#include "libcore/audio/effects/environment.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace fx = core::audio::effects;

namespace {

// The left channel's impulse response of a room, fed in mix-sized blocks, as frame -> value above 1e-4.
std::map<std::size_t, float> roomResponse(fx::Environment::Type type, std::size_t frames)
{
    fx::Environment room(type);
    std::vector<float> signal(2 * frames, 0.0f);
    signal[0] = signal[1] = 1.0f;
    for (std::size_t at = 0; at < frames; at += 882) {
        auto const n = static_cast<unsigned int>(std::min<std::size_t>(882, frames - at));
        room.process(signal.data() + 2 * at, signal.data() + 2 * at, n);
    }
    std::map<std::size_t, float> found;
    for (std::size_t i = 0; i < frames; ++i) {
        EXPECT_EQ(signal[2 * i], signal[2 * i + 1]) << i;
        if (std::fabs(signal[2 * i]) > 1e-4f) {
            found[i] = signal[2 * i];
        }
    }
    return found;
}

TEST(AudioEnvironment, ImpulseGivesTheRoomsReflections)
{
    struct Case
    {
        char const* name;
        fx::Environment::Type type;
        std::size_t frames;
        std::map<std::size_t, float> response;
    } const cases[] = {
        {"barrel",
         fx::Environment::Barrel,
         14000,
         {{0, 1.0f},
          {1323, 0.5f},
          {2646, 0.45f},
          {3969, 0.4f},
          {5292, 0.35f},
          {6615, 0.3f},
          {7938, 0.25f},
          {9261, 0.2f},
          {10584, 0.15f},
          {11907, 0.1f},
          {13230, 0.05f}}},
        // Two reflections at 0 ms: the dry input plus 0.99 of it.
        {"forest",
         fx::Environment::Forest,
         45000,
         {{0, 1.99f}, {8820, 0.4f}, {17640, 0.1f}, {26460, 0.2f}, {35280, 0.05f}, {44100, 0.01f}}},
        // An unsorted list whose longest delay (1959 ms) is not the last; gain 0 at 1610 ms adds nothing.
        {"railway",
         fx::Environment::Railway,
         90000,
         {{0, 1.0f},
          {441, 0.96f},
          {12171, 0.39f},
          {23946, 0.17f},
          {35721, 0.07f},
          {59226, 0.0182114f},
          {86391, 0.02f}}},
    };
    for (Case const& c : cases) {
        auto const found = roomResponse(c.type, c.frames);
        EXPECT_EQ(found.size(), c.response.size()) << c.name;
        for (auto const& [frame, value] : c.response) {
            ASSERT_TRUE(found.count(frame)) << c.name << ": nothing at " << frame;
            EXPECT_NEAR(found.at(frame), value, 1e-6) << c.name << " at " << frame;
        }
    }
}

TEST(AudioEnvironment, EveryRoomHasItsReflectionsAfterTheDryVoice)
{
    // How many reflections land at distinct frames and the largest delay in frames, by type.
    struct Case
    {
        fx::Environment::Type type;
        std::size_t reflections; // with a gain above 0
        std::size_t lastFrame;
    } const cases[] = {
        {fx::Environment::Bathroom, 14, 7188},     {fx::Environment::Auditorium, 15, 11113},
        {fx::Environment::Barrel, 10, 13230},      {fx::Environment::StoneCorridor, 15, 12789},
        {fx::Environment::SmallStorage, 18, 3924},
    };
    for (auto const& c : cases) {
        auto const found = roomResponse(c.type, c.lastFrame + 2000);
        EXPECT_EQ(found.size(), c.reflections + 1) << c.type;
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.begin()->first, 0u) << c.type;
        EXPECT_EQ(found.begin()->second, 1.0f) << c.type;
        EXPECT_EQ(found.rbegin()->first, c.lastFrame) << c.type;
    }
}

TEST(AudioEnvironment, UnknownTypeIsRefused)
{
    for (int type : {7, -1}) {
        try {
            fx::Environment room(static_cast<fx::Environment::Type>(type));
            ADD_FAILURE() << "type " << type << " was taken";
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "Invalid environment type");
        }
    }
}

} // namespace
