// What a chroma key hands a GPU painter: the current algorithm's settings object and the blur radius, in that
// order, and nothing while it cannot key.

#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/i_gpu_engine.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace chromakey_gpu_engine_test {

using core::video::chromakey::AlgorithmType;
using core::video::chromakey::Chromakey;
using core::video::chromakey::IAlgorithmSettings;
using core::video::chromakey::IGPUEngine;

class Settings : public IAlgorithmSettings
{
public:
    explicit Settings(AlgorithmType type) : m_type(type) {}
    AlgorithmType algorithmType() const override { return m_type; }
    void popPickedColor() override {}
    bool hasPickedColors() const override { return false; }

private:
    AlgorithmType m_type;
};

// Writes down every call, in order.
class RecordingEngine : public IGPUEngine
{
public:
    void setAlgorithmSettings(IAlgorithmSettings const& settings) override
    {
        calls.push_back("settings");
        received.push_back(&settings);
    }
    void setBlurRadius(unsigned int radius) override { calls.push_back("blur " + std::to_string(radius)); }
    void setBackground(QString const&) override { calls.push_back("background"); }

    std::vector<std::string> calls;
    std::vector<IAlgorithmSettings const*> received;
};

TEST(ChromakeyGpuEngine, TheCurrentSettingsAndThenTheBlurRadius)
{
    auto const hsl = std::make_shared<Settings>(AlgorithmType::hsl_keying);
    auto const yuv = std::make_shared<Settings>(AlgorithmType::yuv_ellipsoid);
    Chromakey key(nullptr);
    key.installAlgorithmSettings(hsl);
    key.installAlgorithmSettings(yuv);
    key.setEnabled(true);

    RecordingEngine engine;
    key.setCurParams(&engine);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"settings", "blur 4"}));
    ASSERT_EQ(engine.received.size(), 1u);
    EXPECT_EQ(engine.received[0], hsl.get());
    EXPECT_EQ(key.currentAlgorithmSettings(), hsl);

    key.setAlgorithmType(AlgorithmType::yuv_ellipsoid);
    key.setBlurRadius(0);
    engine.calls.clear();
    key.setCurParams(&engine);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"settings", "blur 0"}));
    ASSERT_EQ(engine.received.size(), 2u);
    EXPECT_EQ(engine.received[1], yuv.get());

    // A null engine is left alone.
    key.setCurParams(nullptr);
}

TEST(ChromakeyGpuEngine, NothingWhileTheKeyIsOff)
{
    for (bool const installed : {true, false}) {
        Chromakey key(nullptr);
        if (installed)
            key.installAlgorithmSettings(std::make_shared<Settings>(AlgorithmType::hsl_keying));
        RecordingEngine engine;
        key.setCurParams(&engine);
        EXPECT_TRUE(engine.calls.empty()) << (installed ? "installed settings" : "the key's own settings");
    }
}

// The key makes each algorithm's settings object itself the first time the algorithm is current, so an enabled
// key always has parameters to hand over; a settings object of the other algorithm does not take the current slot.
TEST(ChromakeyGpuEngine, AnEnabledKeyHandsOverItsOwnSettings)
{
    Chromakey key(nullptr);
    key.installAlgorithmSettings(std::make_shared<Settings>(AlgorithmType::yuv_ellipsoid));
    key.installAlgorithmSettings(nullptr);
    key.setEnabled(true);
    RecordingEngine engine;
    key.setCurParams(&engine);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"settings", "blur 4"}));
    ASSERT_EQ(engine.received.size(), 1u);
    EXPECT_EQ(engine.received[0], key.currentAlgorithmSettings().get());
    EXPECT_EQ(engine.received[0]->algorithmType(), AlgorithmType::hsl_keying);
}

} // namespace chromakey_gpu_engine_test
