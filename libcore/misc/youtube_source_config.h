#pragma once

#include "libcore/misc/youtube_source.h"

#include <cstddef>
#include <vector>

namespace core::misc::youtubesource {

// Holds the resolver's answer bytes; empty when the request failed.
class YoutubeSourceConfig : public IYoutubeStreamConfig
{
public:
    YoutubeSourceConfig() = default;
    explicit YoutubeSourceConfig(std::vector<char> text);

    void setText(std::vector<char> text);

    uint32_t bufferSize() const override;
    void copyToBuffer(char* buffer) const override;

private:
    // What fits a buffer whose size a 32-bit count can give.
    std::size_t copiedLength() const;

    std::vector<char> m_text;
};

} // namespace core::misc::youtubesource
