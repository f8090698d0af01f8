/*
 * Holds one find instance of the NDI runtime and turns its current source table into a list of
 * names, staying usable but empty when the instance could not be made.
 */
#include "libcore/media/ndi/find/finder.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/ndi/common/runtime.h"

#include <QTextStream>

namespace core::media::ndi {

struct Finder::Impl
{
    Finder* owner = nullptr;
    platform::ndi::Runtime const* runtime = nullptr;
    platform::ndi::Finder* find = nullptr;
};

Finder::Finder() : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->runtime = runtime();
    if (d->runtime) {
        platform::ndi::FindSettings const settings{true, nullptr, nullptr};
        d->find = d->runtime->NDIlib_find_create_v2(&settings);
    }
    // Covers both a missing runtime and a refused creation; find then stays null and sources()
    // returns an empty list.
    if (!d->find)
        VZ_LOG(P7::Error, vz::log::Channel::Ndi) << "Failed to initialize NDI find";
}

Finder::~Finder()
{
    if (d->find)
        d->runtime->NDIlib_find_destroy(d->find);
}

QStringList Finder::sources() const
{
    QStringList names;
    if (!d->find)
        return names;
    std::uint32_t count = 0;
    platform::ndi::Source const* const sources = d->runtime->NDIlib_find_get_current_sources(d->find, &count);
    if (!sources)
        return names;
    names.reserve(int(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        // Entries without a name are skipped, so the list can be shorter than count.
        if (sources[i].name)
            names.push_back(QString::fromUtf8(sources[i].name));
    }
    return names;
}

} // namespace core::media::ndi
