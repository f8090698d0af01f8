#include "platform/media/media_object.h"

namespace platform::media {

MediaObject::~MediaObject() = default;

MediaObject* MediaObject::retain()
{
    m_refs.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void MediaObject::release()
{
    // acq_rel: whatever any holder wrote happens before the deletion by the last one.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

std::uint32_t MediaObject::retainCount() const
{
    return m_refs.load(std::memory_order_acquire);
}

} // namespace platform::media
