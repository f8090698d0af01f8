/*
 * Turns three key filters, for hue, saturation and luminance, into look-up tables that a fragment
 * shader reads from one uniform block. In a table 1 keeps a colour and 0 keys it out, with ramps
 * between. A setter compares the filter with the stored one, rebuilds the table in place and hands
 * it to the block again under its member index. The hue filter also decides which channel loses
 * spill, so both it and the spill switch end in updateSpillFlags.
 */
#include "libcore/video/gl/filters/filter_chroma_key_hsl.h"

#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/uniform.h"

namespace core::gl {

namespace {

QString const hslPrefix = QStringLiteral("vz_chroma_");

// These indices must follow the order of the names given to the block in the constructor.
enum HslBlockMember
{
    HueMember = 0,
    SatMember = 1,
    LumMember = 2,
};

// A filter with no width and no falloff keys nothing, and its table stays at 1 throughout.
bool keysAnything(video::chromakey::hsl::Filter const& filter)
{
    return filter.width + filter.lowerFalloff + filter.upperFalloff > 0.0;
}

} // namespace

FilterChromaKeyHSL::FilterChromaKeyHSL() : FilterFragmentFunc(hslPrefix + QStringLiteral("blend_hsl_shrink"))
{
    // With no function table the general shader is taken.
    bool const nvidia = functions() && functions()->vendor() == Functions::VendorNvidia;
    readSourceFile(nvidia ? QStringLiteral(":/shaders/filters/chromakey/hsl/blend_hsl_nvidia.fsh")
                          : QStringLiteral(":/shaders/filters/chromakey/hsl/blend_hsl.fsh"));

    m_filtersBlock =
        new UniformBufferObject(hslPrefix + QStringLiteral("filters_block"),
                                {hslPrefix + QStringLiteral("hueFilter"), hslPrefix + QStringLiteral("satFilter"),
                                 hslPrefix + QStringLiteral("lumFilter")},
                                0);
    appendUniform(m_filtersBlock);
    auto makeInt = [this](char const* shortName) {
        auto* uniform = new Uniform(hslPrefix + QLatin1String(shortName), IUniform::Int, 0.0f);
        appendUniform(uniform);
        return uniform;
    };
    m_shrinkRadius = makeInt("shrinkRadius");
    m_blurRadius = makeInt("blurRadius");
    m_spillNotRed = makeInt("spillNotRed");
    m_spillNotGreen = makeInt("spillNotGreen");
    m_spillNotBlue = makeInt("spillNotBlue");

    // Ones keep every colour until a filter is set.
    m_hueTable.fill(1.0f);
    m_satTable.fill(1.0f);
    m_lumTable.fill(1.0f);
    m_filtersBlock->setDataToIndex(HueMember, m_hueTable.data(), int(sizeof(m_hueTable)));
    m_filtersBlock->setDataToIndex(SatMember, m_satTable.data(), int(sizeof(m_satTable)));
    m_filtersBlock->setDataToIndex(LumMember, m_lumTable.data(), int(sizeof(m_lumTable)));
}

FilterChromaKeyHSL::~FilterChromaKeyHSL() = default;

void FilterChromaKeyHSL::onRecompile()
{
    m_filtersBlock->allDataChanged();
}

void FilterChromaKeyHSL::calculateHueTable(video::chromakey::hsl::Filter const& filter, HueTable& table)
{
    table.fill(1.0f);
    if (!keysAnything(filter))
        return;
    // Index 0 holds 240 degrees and the index falls as the angle grows; any angle wraps into the table.
    auto at = [&table](int hue) -> float& { return table[std::size_t((((240 - hue) % 360) + 360) % 360)]; };
    // The casts cut towards zero. Center 0.25 and width 0.125 give 67.5 and 112.5, so hues 67 to
    // 111 are cleared, at indices 173 down to 129. Center 0 with that width starts at -22, which
    // wraps to index 262.
    int const start = int((filter.center - filter.width / 2.0) * 360.0);
    int const end = int((filter.center + filter.width / 2.0) * 360.0);
    int const leftRamp = int(filter.lowerFalloff * 360.0);
    int const rightRamp = int(filter.upperFalloff * 360.0);
    // Runs from 1 down to just above 0 at the degree before start: a falloff of 0.125 makes 45
    // steps, the last 1/45.
    for (int k = 0; k < leftRamp; ++k)
        at(start - leftRamp + k) = 1.0f - float(k) / float(leftRamp);
    for (int hue = start; hue < end; ++hue)
        at(hue) = 0.0f;
    // Starts at 0 on end itself, which the loop before leaves out. Where ramps meet round the
    // circle, the later write stands.
    for (int k = 0; k < rightRamp; ++k)
        at(end + k) = float(k) / float(rightRamp);
}

void FilterChromaKeyHSL::calculateLevelTable(video::chromakey::hsl::Filter const& filter, LevelTable& table)
{
    table.fill(1.0f);
    if (!keysAnything(filter))
        return;
    double const lo = filter.center - filter.width / 2.0;
    double const hi = filter.center + filter.width / 2.0;
    double const l = filter.lowerFalloff;
    double const r = filter.upperFalloff;
    // With center 0.5, width 0.25 and both falloffs 0.125, entry 80 (0.3125) gets 0.5, entry 128
    // gets 0 and entry 168 (0.65625) gets 0.25.
    for (int i = 0; i < levelTableSize; ++i) {
        double const e = i / 256.0;
        double value = 1.0;
        // The tests climb from low to high and each relies on the ones before it having failed.
        // The falloff checks keep a zero falloff out of the divisions.
        if (lo - l > e)
            value = 1.0;
        else if (lo > e && l > 0.0)
            value = (lo - e) / l;
        else if (hi > e)
            value = 0.0;
        else if (r > 0.0 && hi + r > e)
            value = (e - hi) / r;
        table[std::size_t(i)] = float(value);
    }
}

void FilterChromaKeyHSL::setHueFilter(video::chromakey::hsl::Filter const& filter)
{
    if (filter == m_hueFilter)
        return;
    calculateHueTable(filter, m_hueTable);
    m_filtersBlock->setDataToIndex(HueMember, m_hueTable.data(), int(sizeof(m_hueTable)));
    // Must be stored before updateSpillFlags, which reads it.
    m_hueFilter = filter;
    updateSpillFlags();
}

void FilterChromaKeyHSL::setSatFilter(video::chromakey::hsl::Filter const& filter)
{
    if (filter == m_satFilter)
        return;
    calculateLevelTable(filter, m_satTable);
    m_filtersBlock->setDataToIndex(SatMember, m_satTable.data(), int(sizeof(m_satTable)));
    m_satFilter = filter;
}

void FilterChromaKeyHSL::setLumFilter(video::chromakey::hsl::Filter const& filter)
{
    if (filter == m_lumFilter)
        return;
    calculateLevelTable(filter, m_lumTable);
    m_filtersBlock->setDataToIndex(LumMember, m_lumTable.data(), int(sizeof(m_lumTable)));
    m_lumFilter = filter;
}

void FilterChromaKeyHSL::setShrinkCountoursRadius(int radius)
{
    m_shrinkRadius->intValue = radius;
    m_shrinkRadius->value = float(radius);
}

void FilterChromaKeyHSL::setBlurRadius(int radius)
{
    m_blurRadius->intValue = radius;
    m_blurRadius->value = float(radius);
}

void FilterChromaKeyHSL::setSpillReductionEnabled(bool enabled)
{
    m_spillReductionEnabled = enabled;
    updateSpillFlags();
}

void FilterChromaKeyHSL::updateSpillFlags()
{
    // A hue filter of zero width counts as having no key colour, even if it has falloffs.
    int const reducing =
        m_spillReductionEnabled && m_hueFilter.width > 0.0 ? video::chromakey::hsl::getReducingColor(m_hueFilter) : 0;
    // The flags are inverted: 0 marks the channel to reduce. Reducing colour 2 gives 1, 0, 1, and
    // 0 gives 1, 1, 1.
    m_spillNotRed->intValue = reducing == 1 ? 0 : 1;
    m_spillNotGreen->intValue = reducing == 2 ? 0 : 1;
    m_spillNotBlue->intValue = reducing == 3 ? 0 : 1;
    for (Uniform* flag : {m_spillNotRed, m_spillNotGreen, m_spillNotBlue})
        flag->value = float(flag->intValue);
}

} // namespace core::gl
