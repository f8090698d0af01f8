#pragma once

#include <atomic>
#include <cstdint>

namespace core::media {

// Intrusive reference count, 1 at construction; the last release() deletes the object.
class RefObject
{
public:
    RefObject() = default;
    RefObject(RefObject const&) = delete;
    RefObject& operator=(RefObject const&) = delete;
    virtual ~RefObject() = default;

    std::uint32_t refCount() const { return m_refCount.load(std::memory_order_acquire); }
    void aquire() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }

private:
    std::atomic<std::uint32_t> m_refCount{1};
};

} // namespace core::media
