#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

// Capture and decoder buffers in main memory: pixel buffers, block buffers and the sample buffers that carry them
// with their format and presentation time. Every buffer is reference-counted and may be retained and released on
// any thread; nothing here copies pixels.
namespace platform::media {

// The common base of every buffer: an intrusive count that starts at 1 for the creator; the last release()
// deletes the object.
class MediaObject
{
public:
    MediaObject(MediaObject const&) = delete;
    MediaObject& operator=(MediaObject const&) = delete;

    // Returns this object, now with one more reference.
    MediaObject* retain();
    void release();
    std::uint32_t retainCount() const;

protected:
    MediaObject() = default;
    virtual ~MediaObject();

private:
    std::atomic<std::uint32_t> m_refs{1};
};

// Holds one reference to a buffer and gives it back when it goes.
template <class T> class Ref
{
public:
    Ref() = default;
    // Takes over a reference the caller already owns (what the create functions hand out).
    static Ref adopt(T* object)
    {
        Ref ref;
        ref.m_object = object;
        return ref;
    }
    // Takes a reference of its own.
    static Ref retain(T* object)
    {
        if (object) {
            object->retain();
        }
        return adopt(object);
    }

    Ref(Ref const& other) : m_object(other.m_object)
    {
        if (m_object) {
            m_object->retain();
        }
    }
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~Ref()
    {
        if (m_object) {
            m_object->release();
        }
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Hands the reference to the caller.
    T* take() { return std::exchange(m_object, nullptr); }

private:
    T* m_object = nullptr;
};

} // namespace platform::media
