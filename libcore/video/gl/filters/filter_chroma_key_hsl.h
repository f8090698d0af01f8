#pragma once

#include "libcore/video/chromakey/hsl/hsl_filter.h"
#include "libcore/video/gl/painter/filter_fragment_func.h"

#include <array>

namespace core::gl {

class UniformBufferObject;

// HSL keying through three look-up tables in a uniform block, with a cross blur, an optional contour shrink and
// spill reduction. The block keeps pointers to the tables, so the filter is neither copied nor moved.
class FilterChromaKeyHSL : public FilterFragmentFunc
{
public:
    static constexpr int hueTableSize = 360;
    static constexpr int levelTableSize = 256;
    using HueTable = std::array<float, hueTableSize>;
    using LevelTable = std::array<float, levelTableSize>;

    // Needs a current context.
    FilterChromaKeyHSL();
    ~FilterChromaKeyHSL() override;

    bool needAlpha() const override { return true; }
    // The new link re-specified the block's buffer: every table goes up again.
    void onRecompile() override;

    // An unchanged filter is skipped; a changed one rebuilds its table.
    void setHueFilter(video::chromakey::hsl::Filter const& filter);
    void setSatFilter(video::chromakey::hsl::Filter const& filter);
    void setLumFilter(video::chromakey::hsl::Filter const& filter);
    void setShrinkCountoursRadius(int radius);
    void setBlurRadius(int radius);
    void setSpillReductionEnabled(bool enabled);

    // Key alpha by hue: element (240 - H) mod 360 for the angle H in whole degrees.
    HueTable const& hueTable() const { return m_hueTable; }
    LevelTable const& satTable() const { return m_satTable; }
    LevelTable const& lumTable() const { return m_lumTable; }

    static void calculateHueTable(video::chromakey::hsl::Filter const& filter, HueTable& table);
    static void calculateLevelTable(video::chromakey::hsl::Filter const& filter, LevelTable& table);

private:
    void updateSpillFlags();

    UniformBufferObject* m_filtersBlock = nullptr;
    Uniform* m_shrinkRadius = nullptr;
    Uniform* m_blurRadius = nullptr;
    Uniform* m_spillNotRed = nullptr;
    Uniform* m_spillNotGreen = nullptr;
    Uniform* m_spillNotBlue = nullptr;
    video::chromakey::hsl::Filter m_hueFilter;
    video::chromakey::hsl::Filter m_satFilter;
    video::chromakey::hsl::Filter m_lumFilter;
    HueTable m_hueTable;
    LevelTable m_satTable;
    LevelTable m_lumTable;
    bool m_spillReductionEnabled = false;
};

} // namespace core::gl
