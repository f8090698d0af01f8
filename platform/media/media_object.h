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
    std::atomic<std::uint32_t> refs_{1};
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
        ref.object_ = object;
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

    Ref(Ref const& other) : object_(other.object_)
    {
        if (object_) {
            object_->retain();
        }
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref()
    {
        if (object_) {
            object_->release();
        }
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the reference to the caller.
    T* take() { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

} // namespace platform::media
