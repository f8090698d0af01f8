/*
 * Holds the answer bytes and copies them out zero-terminated, with one length rule behind both
 * size and copy.
 */
#include "libcore/misc/youtube_source_config.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace core::misc::youtubesource {

YoutubeSourceConfig::YoutubeSourceConfig(std::vector<char> text) : m_text(std::move(text)) {}

void YoutubeSourceConfig::setText(std::vector<char> text)
{
    m_text = std::move(text);
}

size_t YoutubeSourceConfig::copiedLength() const
{
    // One below the 32-bit maximum, so bufferSize() can add the zero byte without wrapping to 0.
    return std::min<size_t>(m_text.size(), std::numeric_limits<uint32_t>::max() - 1);
}

uint32_t YoutubeSourceConfig::bufferSize() const
{
    return static_cast<uint32_t>(copiedLength() + 1);
}

void YoutubeSourceConfig::copyToBuffer(char* buffer) const
{
    if (!buffer)
        return;
    size_t const length = copiedLength();
    // An empty vector's data() may be null, which memcpy must not receive.
    if (length)
        std::memcpy(buffer, m_text.data(), length);
    buffer[length] = '\0';
}

} // namespace core::misc::youtubesource
