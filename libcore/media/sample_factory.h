#pragma once

#include <cstdint>
#include <memory>

namespace core::media {

class Sample;

// A recycling store of byte buffers, so that a stream of chunks of similar size settles on a fixed set of
// buffers instead of allocating for every chunk. Samples it lends may be destroyed on any thread; the factory
// itself must outlive them.
class SampleFactory
{
public:
    SampleFactory();
    ~SampleFactory();

    SampleFactory(SampleFactory const&) = delete;
    SampleFactory& operator=(SampleFactory const&) = delete;

    // A new sample of length byteCount over a buffer of at least that many bytes; the caller owns the sample.
    Sample* getFree(std::uint64_t byteCount);
    // Takes back the buffer with that id; called by the sample that borrowed it.
    void release(std::int32_t bufferId);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media
