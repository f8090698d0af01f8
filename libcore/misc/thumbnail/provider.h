#pragma once

namespace core::misc::thumbnail {

// The process-wide thumbnail provider: made on first use, deleted by the engine root as it stops, so that nothing
// of it outlives the engine. UI thread only.
class Provider
{
public:
    static Provider* provider();
    // Deletes the provider if there is one; the next provider() makes a new one.
    static void destroyProvider();
    static bool exists();

    Provider(Provider const&) = delete;
    Provider& operator=(Provider const&) = delete;

private:
    Provider() = default;
    ~Provider() = default;
};

} // namespace core::misc::thumbnail
