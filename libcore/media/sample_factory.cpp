#include "libcore/media/sample_factory.h"

#include "libcore/media/sample.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <mutex>

namespace core::media {

namespace {

struct Buffer
{
    std::int32_t id = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint64_t capacity = 0;
};

} // namespace

struct SampleFactory::Impl
{
    explicit Impl(SampleFactory* owner) : q(owner) {}

    SampleFactory* q;
    std::int32_t nextId = 1;
    // A standard mutex rather than a Qt one: samples are destroyed on any thread, and the race detector the
    // concurrency tests run under sees only standard synchronisation.
    std::mutex mutex;
    std::list<Buffer> lent;
    std::list<Buffer> free;
};

SampleFactory::SampleFactory() : d(std::make_unique<Impl>(this)) {}

SampleFactory::~SampleFactory()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->lent.clear();
    d->free.clear();
}

Sample* SampleFactory::getFree(std::uint64_t byteCount)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->free.empty()) {
        Buffer buffer;
        buffer.id = d->nextId++;
        buffer.bytes.reset(new std::uint8_t[byteCount]);
        buffer.capacity = byteCount;
        d->lent.push_back(std::move(buffer));
    } else {
        auto fit = std::find_if(d->free.begin(), d->free.end(),
                                [byteCount](Buffer const& buffer) { return buffer.capacity >= byteCount; });
        if (fit == d->free.end()) {
            // Grow the first buffer rather than add one: its id and its place in the lists are kept.
            fit = d->free.begin();
            fit->bytes.reset();
            fit->bytes.reset(new std::uint8_t[byteCount]);
            fit->capacity = byteCount;
        }
        d->lent.splice(d->lent.end(), d->free, fit);
    }
    Buffer const& buffer = d->lent.back();
    try {
        return new Sample(this, buffer.bytes.get(), byteCount, buffer.id);
    } catch (...) {
        d->free.splice(d->free.end(), d->lent, std::prev(d->lent.end()));
        throw;
    }
}

void SampleFactory::release(std::int32_t bufferId)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    auto const it = std::find_if(d->lent.begin(), d->lent.end(),
                                 [bufferId](Buffer const& buffer) { return buffer.id == bufferId; });
    if (it != d->lent.end()) {
        d->free.splice(d->free.end(), d->lent, it);
    }
}

} // namespace core::media
