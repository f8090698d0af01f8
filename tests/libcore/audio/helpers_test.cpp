#include "libcore/audio/helpers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace helpers = core::audio::helpers;

namespace {

TEST(AudioHelpers, CopyDividesEachShortBy32767)
{
    struct Case
    {
        short in;
        float out;
    } const cases[] = {
        {0, 0.0f},
        {32767, 1.0f},
        {-32767, -1.0f},
        {-32768, -32768.0f / 32767.0f},
        {1, 1.0f / 32767.0f},
        {-16384, -16384.0f / 32767.0f},
    };
    std::vector<short> source;
    for (Case const& c : cases) {
        source.push_back(c.in);
    }
    // Three stereo frames: every value of frames x channels is converted, none beyond.
    std::vector<float> destination(source.size() + 2, 42.0f);
    helpers::copy(destination.data(), source.data(), 3, 2);
    for (std::size_t i = 0; i < source.size(); ++i) {
        EXPECT_FLOAT_EQ(destination[i], cases[i].out) << cases[i].in;
    }
    EXPECT_EQ(destination[6], 42.0f);
    EXPECT_EQ(destination[7], 42.0f);
}

TEST(AudioHelpers, CopyOfFloatsTakesFramesTimesChannelsAsTheyAre)
{
    std::vector<float> const source = {1.5f, -0.25f, 0.0f, 3.0f, 7.0f};
    std::vector<float> destination(5, 9.0f);
    helpers::copy(destination.data(), source.data(), 2, 2);
    EXPECT_EQ(destination, (std::vector<float>{1.5f, -0.25f, 0.0f, 3.0f, 9.0f}));
}

TEST(AudioHelpers, FillWritesFramesTimesChannels)
{
    std::vector<float> buffer(13, -1.0f);
    helpers::fill(buffer.data(), 4, 3, 0.25f);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(buffer[i], 0.25f) << i;
    }
    EXPECT_EQ(buffer[12], -1.0f);
}

TEST(AudioHelpers, ScaleMultipliesFramesTimesChannelsAlsoInPlace)
{
    std::vector<float> const source = {1.0f, -0.5f, 0.25f, 2.0f, 7.0f};
    std::vector<float> destination(5, 9.0f);
    helpers::scale(source.data(), destination.data(), 2, 2, 1.5f);
    std::vector<float> const expected = {1.5f, -0.75f, 0.375f, 3.0f, 9.0f};
    for (std::size_t i = 0; i < destination.size(); ++i) {
        EXPECT_FLOAT_EQ(destination[i], expected[i]) << i;
    }

    // A player scales its sound where it lies.
    std::vector<float> inPlace = source;
    helpers::scale(inPlace.data(), inPlace.data(), 5, 1, -2.0f);
    EXPECT_FLOAT_EQ(inPlace[0], -2.0f);
    EXPECT_FLOAT_EQ(inPlace[4], -14.0f);
}

TEST(AudioHelpers, CombineWeighsBothInputs)
{
    std::vector<float> const first = {1.0f, -1.0f, 0.5f, 0.0f};
    std::vector<float> const second = {0.0f, 1.0f, 0.5f, -2.0f};
    std::vector<float> output(5, 9.0f);
    helpers::combine(output.data(), first.data(), second.data(), 2, 2, 0.75f, 0.25f);
    std::vector<float> const expected = {0.75f, -0.5f, 0.5f, -0.5f, 9.0f};
    for (std::size_t i = 0; i < output.size(); ++i) {
        EXPECT_FLOAT_EQ(output[i], expected[i]) << i;
    }

    // A transition mixes into one of its inputs.
    std::vector<float> inPlace = first;
    helpers::combine(inPlace.data(), inPlace.data(), second.data(), 4, 1, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(inPlace[0], 0.5f);
    EXPECT_FLOAT_EQ(inPlace[3], -1.0f);
}

TEST(AudioHelpers, NullBuffersAreRefusedOnlyWhenThereIsWork)
{
    float value = 0.0f;
    short sample = 1;
    EXPECT_THROW(helpers::copy(nullptr, &sample, 1, 1), std::invalid_argument);
    EXPECT_THROW(helpers::copy(&value, static_cast<short const*>(nullptr), 1, 1), std::invalid_argument);
    EXPECT_THROW(helpers::copy(nullptr, &value, 1, 1), std::invalid_argument);
    EXPECT_THROW(helpers::copy(&value, static_cast<float const*>(nullptr), 1, 1), std::invalid_argument);
    EXPECT_THROW(helpers::fill(nullptr, 1, 2, 0.0f), std::invalid_argument);
    EXPECT_THROW(helpers::scale(nullptr, &value, 1, 1, 1.0f), std::invalid_argument);
    EXPECT_THROW(helpers::scale(&value, nullptr, 1, 1, 1.0f), std::invalid_argument);
    EXPECT_THROW(helpers::combine(&value, nullptr, &value, 1, 1, 1.0f, 1.0f), std::invalid_argument);
    EXPECT_THROW(helpers::combine(&value, &value, nullptr, 1, 1, 1.0f, 1.0f), std::invalid_argument);
    EXPECT_THROW(helpers::combine(nullptr, &value, &value, 1, 1, 1.0f, 1.0f), std::invalid_argument);

    EXPECT_NO_THROW(helpers::copy(nullptr, static_cast<short const*>(nullptr), 0, 2));
    EXPECT_NO_THROW(helpers::copy(nullptr, static_cast<float const*>(nullptr), 0, 2));
    EXPECT_NO_THROW(helpers::fill(nullptr, 5, 0, 1.0f));
    EXPECT_NO_THROW(helpers::scale(nullptr, nullptr, 0, 2, 1.0f));
    EXPECT_NO_THROW(helpers::combine(nullptr, nullptr, nullptr, 0, 0, 1.0f, 1.0f));
}

} // namespace
