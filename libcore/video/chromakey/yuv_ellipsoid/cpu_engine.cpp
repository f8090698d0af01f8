#include "libcore/video/chromakey/yuv_ellipsoid/cpu_engine.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace core::video::chromakey::yuv_ellipsoid {

namespace {

constexpr std::size_t tableSize = std::size_t(1) << 21;

// The pictures whose memory holds blue, green, red, alpha bytes per pixel.
bool hasArgb32Layout(QImage const& image)
{
    QImage::Format const format = image.format();
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

inline std::uint32_t tableIndex(std::uint32_t bgra)
{
    // (B >> 1) << 14 | (R >> 1) << 7 | (G >> 1)
    return ((bgra >> 1) & 0x7fu) << 14 | ((bgra >> 17) & 0x7fu) << 7 | ((bgra >> 9) & 0x7fu);
}

} // namespace

// The settings' values a table was built from.
struct KeyValues
{
    EllipsoidDesc ellipsoid;
    double softness = 0.0;
    double spillReduction = 0.0;

    bool operator==(KeyValues const& other) const
    {
        return ellipsoid == other.ellipsoid && softness == other.softness && spillReduction == other.spillReduction;
    }
};

class CPUEngine::Impl
{
public:
    explicit Impl(std::shared_ptr<ISettings> s) : settings(std::move(s)), alpha(tableSize, 0), spill(tableSize / 64, 0)
    {}

    // Whether the key the settings hold now differs from the one the tables were built from.
    bool keyChanged()
    {
        KeyValues const now{settings->ellipsoidDesc(), settings->softness(), settings->spillReduction()};
        if (built && now == used)
            return false;
        built = true;
        used = now;
        return true;
    }

    void rebuild()
    {
        ++rebuilds;
        ellipsoid = used.ellipsoid;
        float const softness = float(used.softness);
        float const spillReduction = float(used.spillReduction);

        spillRegion = getClosestRegion(ellipsoid.center(), {hsl::Green, hsl::Blue, hsl::Red});
        inverse = inverseSquares(ellipsoid);
        softnessScale = 1.f / std::max(0.00001f, softness * 3.f);
        spillLimit = calculateSpillReductionMaxRadius(ellipsoid) * spillReduction;
        if (!inverse.valid())
            return; // the tables are not used while the key is invalid

        // The key's values as locals, so that the loop keeps them in registers instead of reading them back after
        // every store into the tables; each 64-bit word of the spill mask is made whole and stored once.
        EllipsoidDesc const key = ellipsoid;
        InverseSquares const inverseKey = inverse;
        float const scale = softnessScale;
        float const limit = spillLimit;
        std::uint8_t* const alphaTable = alpha.data();
        std::uint64_t* const spillTable = spill.data();
        for (std::uint32_t word = 0; word < tableSize / 64; ++word) {
            std::uint64_t bits = 0;
            for (std::uint32_t bit = 0; bit < 64; ++bit) {
                std::uint32_t const i = word * 64 + bit;
                std::uint32_t const r = 2 * ((i >> 7) & 127);
                std::uint32_t const g = 2 * (i & 127);
                std::uint32_t const b = 2 * ((i >> 14) & 127);
                float const d2 = normalizedSquaredDistance(key, inverseKey, rgbToYUV((r << 16) | (g << 8) | b));
                float const value = std::clamp((d2 - 1.f) * scale * 255.f, 0.f, 255.f);
                alphaTable[i] = std::uint8_t(value);
                if (d2 <= limit)
                    bits |= std::uint64_t(1) << bit;
            }
            spillTable[word] = bits;
        }
    }

    std::shared_ptr<ISettings> settings;
    bool built = false;
    KeyValues used;
    int rebuilds = 0;
    hsl::HueRegionType spillRegion = hsl::Green;
    EllipsoidDesc ellipsoid{0, 0, 0, 0, 0, 0};
    InverseSquares inverse;
    float softnessScale = 0.f;
    float spillLimit = 0.f;
    std::vector<std::uint8_t> alpha;
    std::vector<std::uint64_t> spill;
};

CPUEngine::CPUEngine(std::shared_ptr<ISettings> settings) : d(std::make_unique<Impl>(std::move(settings))) {}

CPUEngine::~CPUEngine() = default;

void CPUEngine::apply(misc::ThreadContext*, QImage* out, QImage const& source)
{
    if (!out || out->isNull() || !d->settings)
        return;
    // Only pictures of the ARGB32 layout, and a source that covers the picture: anything else would be keyed by
    // the wrong channels or read out of bounds.
    if (!hasArgb32Layout(*out) || !hasArgb32Layout(source) || source.width() < out->width() ||
        source.height() < out->height())
        return;
    if (d->keyChanged())
        d->rebuild();
    if (!d->inverse.valid())
        return;

    int const width = out->width();
    int const height = out->height();
    std::uint8_t const* const alpha = d->alpha.data();
    std::uint64_t const* const spill = d->spill.data();
    int const region = d->spillRegion;
    for (int y = 0; y < height; ++y) {
        auto* const row = reinterpret_cast<std::uint32_t*>(out->scanLine(y));
        auto const* const from = reinterpret_cast<std::uint32_t const*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            std::uint32_t const index = tableIndex(from[x]);
            std::uint32_t pixel = row[x];
            std::uint32_t r = (pixel >> 16) & 0xff;
            std::uint32_t g = (pixel >> 8) & 0xff;
            std::uint32_t b = pixel & 0xff;
            if ((spill[index >> 6] >> (index & 63)) & 1u) {
                if (region == hsl::Red)
                    r = std::min(r, (g + b) >> 1);
                else if (region == hsl::Green)
                    g = std::min(g, (r + b) >> 1);
                else if (region == hsl::Blue)
                    b = std::min(b, (r + g) >> 1);
            }
            // Keying only takes alpha away: what the picture left transparent stays so.
            std::uint32_t const kept = std::min<std::uint32_t>(alpha[index], pixel >> 24);
            row[x] = kept << 24 | r << 16 | g << 8 | b;
        }
    }
}

std::shared_ptr<IAlgorithmSettings> CPUEngine::settings() const
{
    return d->settings;
}

int CPUEngine::rebuildCount() const
{
    return d->rebuilds;
}

} // namespace core::video::chromakey::yuv_ellipsoid
