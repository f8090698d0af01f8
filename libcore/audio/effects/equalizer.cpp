#include "libcore/audio/effects/equalizer.h"

#include "libcore/audio/helpers/spectral.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace core::audio::effects {
namespace {

constexpr unsigned int kEqualizerFrame = 1024;
constexpr int kTypeCount = 18;

constexpr std::array<int, 10> kBands[kTypeCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},         {-3, 3, 6, 9, -3, -3, 0, 0, 12, 12}, {-3, 0, 6, 6, -3, -3, 0, 0, 12, 18},
    {-12, 0, 0, 6, 0, 0, 6, 9, 0, -9},      {-12, 0, 0, 0, 0, 0, 9, 0, 6, 3},    {-3, 12, 15, 3, -3, -3, 0, 0, 12, 12},
    {-18, 3, 12, -3, -3, -6, 0, 0, 15, 15}, {-3, 0, 0, 6, 6, 0, 0, 0, 9, 9},     {0, 0, 0, 9, 9, 9, 0, 6, 12, 15},
    {0, 3, 6, 0, 0, 0, 0, 0, 9, 6},         {-3, 0, 3, 0, 6, 0, 0, 0, 6, 0},     {0, 18, 18, 9, 0, 0, 0, 0, 6, 6},
    {-3, 6, 3, 0, 0, 0, 0, 0, -3, -9},      {-6, 0, 6, 3, 0, 0, 0, 0, 6, -15},   {-3, 0, 0, -9, 0, 9, 12, 0, 9, 12},
    {0, 0, 0, 9, 12, 6, 15, 6, 0, 0},       {-3, 0, 0, 0, 9, 9, 0, 6, 12, 12},   {-6, 0, 6, 3, 0, 0, 0, 0, -6, -15},
};

constexpr unsigned int kBounds[9] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000};

bool isValid(EqualizerType type)
{
    int const value = static_cast<int>(type);
    return value >= 0 && value < kTypeCount;
}

// Every preset's table, made once for the process: a type change then only swaps which table a block reads, and
// the audio thread never sees a table half rewritten.
std::array<std::array<float, 512>, kTypeCount> const& allBinGains()
{
    static auto const tables = [] {
        std::array<std::array<float, 512>, kTypeCount> result{};
        for (int t = 0; t < kTypeCount; ++t) {
            unsigned int band = 0;
            for (unsigned int j = 0; j < 512; ++j) {
                unsigned int const frequency = j * 44100 / kEqualizerFrame;
                if (band <= 8 && frequency >= kBounds[band]) {
                    ++band;
                }
                result[t][j] = std::pow(10.0f, static_cast<float>(kBands[t][band]) / 20.0f);
            }
        }
        return result;
    }();
    return tables;
}

} // namespace

std::array<int, 10> bandsByType(EqualizerType type)
{
    if (!isValid(type)) {
        throw std::invalid_argument("Invalid equalizer type.");
    }
    return kBands[static_cast<int>(type)];
}

std::array<float, 512> binGainsByType(EqualizerType type)
{
    if (!isValid(type)) {
        throw std::invalid_argument("Invalid equalizer type.");
    }
    return allBinGains()[static_cast<int>(type)];
}

std::map<EqualizerType, QString> equalizerTypeNames()
{
    return {
        {EqualizerType::Normal, QCoreApplication::translate("Audio", "Normal")},
        {EqualizerType::Rock, QCoreApplication::translate("Audio", "Rock")},
        {EqualizerType::Rap, QCoreApplication::translate("Audio", "Rap")},
        {EqualizerType::Grunge, QCoreApplication::translate("Audio", "Grunge")},
        {EqualizerType::Metal, QCoreApplication::translate("Audio", "Metal")},
        {EqualizerType::Dance, QCoreApplication::translate("Audio", "Dance")},
        {EqualizerType::Techno, QCoreApplication::translate("Audio", "Techno")},
        {EqualizerType::Country, QCoreApplication::translate("Audio", "Country")},
        {EqualizerType::Jazz, QCoreApplication::translate("Audio", "Jazz")},
        {EqualizerType::Acoustics, QCoreApplication::translate("Audio", "Acoustics")},
        {EqualizerType::Folk, QCoreApplication::translate("Audio", "Folk")},
        {EqualizerType::Classical, QCoreApplication::translate("Audio", "Classical")},
        {EqualizerType::Blues, QCoreApplication::translate("Audio", "Blues")},
        {EqualizerType::Retro, QCoreApplication::translate("Audio", "Retro")},
        {EqualizerType::Reggae, QCoreApplication::translate("Audio", "Reggae")},
        {EqualizerType::Opera, QCoreApplication::translate("Audio", "Opera")},
        {EqualizerType::Swing, QCoreApplication::translate("Audio", "Swing")},
        {EqualizerType::Speech, QCoreApplication::translate("Audio", "Speech")},
    };
}

int equalizerTypeToInt(EqualizerType type)
{
    return static_cast<int>(type);
}

EqualizerType intToEqualizerType(int value)
{
    return value >= 0 && value < kTypeCount ? static_cast<EqualizerType>(value) : EqualizerType::Normal;
}

struct Equalizer::Impl : helpers::SpectrumReceiver
{
    Impl() : analyzer(this, kEqualizerFrame, 2) {}

    void processSpectrum(float* spectrum, unsigned int, unsigned int, unsigned int) override
    {
        std::array<float, 512> const& gains = *blockGains;
        for (unsigned int j = 0; j < 512; ++j) {
            spectrum[2 * j] *= gains[j];
            spectrum[2 * j + 1] *= gains[j];
        }
        // Only the lower half is kept: the resynthesis takes the real part, so this halves every component but
        // the constant one, which the gain of the frame's scaling allows for.
        std::fill(spectrum + kEqualizerFrame, spectrum + 2 * kEqualizerFrame, 0.0f);
    }

    std::atomic<int> type{0};
    helpers::SpectrumAnalyzer analyzer;
    // The table of the block being processed, taken once per block on the audio thread.
    std::array<float, 512> const* blockGains = nullptr;
};

Equalizer::Equalizer() : d(std::make_unique<Impl>())
{
    d->blockGains = &allBinGains()[0];
}

Equalizer::~Equalizer() = default;

void Equalizer::setType(EqualizerType type)
{
    d->type.store(static_cast<int>(intToEqualizerType(static_cast<int>(type))), std::memory_order_relaxed);
}

EqualizerType Equalizer::type() const
{
    return static_cast<EqualizerType>(d->type.load(std::memory_order_relaxed));
}

void Equalizer::process(float* dst, float const* src, unsigned int frames)
{
    int const type = d->type.load(std::memory_order_relaxed);
    if (type == 0) {
        if (dst != src) {
            std::copy(src, src + std::size_t(frames) * 2, dst);
        }
        return;
    }
    d->blockGains = &allBinGains()[type];
    d->analyzer.analyze(dst, src, frames);
}

} // namespace core::audio::effects
