#pragma once

namespace platform::ndi {
struct Runtime;
}

namespace core::media::ndi {

// Brings the NDI runtime up for the life of the object and releases it after. Without a loaded runtime the
// initialisation counts as failed. Made and destroyed on one thread (the UI thread).
class Libary
{
public:
    Libary();
    ~Libary();

    Libary(Libary const&) = delete;
    Libary& operator=(Libary const&) = delete;

    bool initialized() const;

private:
    platform::ndi::Runtime const* const m_runtime;
    bool m_initialized = false;
};

} // namespace core::media::ndi
