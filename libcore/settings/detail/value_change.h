#pragma once

#include "libcore/settings/detail/value_writes.h"

#include <QString>
#include <QVariant>

#include <atomic>
#include <type_traits>
#include <utility>

namespace core {
class AppSettingsObject;
}

// The shape of a settings setter. A value equal to the cached one changes nothing: no write, no signal. Any other
// value is written first, and only a value the write kept reaches the cache. Each form returns whether the cache
// changed; that is when the caller emits its change signal, after the cache, so that a receiver asking the group
// reads the new value.
namespace core::settings::detail {

template <typename Cache> struct CachedValue
{
    using Type = Cache;
};

// Values read on other threads sit in atomics; the setters take and compare plain values.
template <typename T> struct CachedValue<std::atomic<T>>
{
    using Type = T;
};

template <typename Cache> using CachedType = typename CachedValue<Cache>::Type;

// `write` stores the value wherever the group keeps it and tells whether it was kept.
template <typename Cache, typename Write> bool changeValue(Cache& cache, CachedType<Cache> const& value, Write&& write)
{
    if constexpr (std::is_same_v<Cache, CachedType<Cache>>) {
        if (cache == value)
            return false;
        if (!std::forward<Write>(write)())
            return false;
        cache = value;
        return true;
    } else {
        if (cache.load() == value)
            return false;
        if (!std::forward<Write>(write)())
            return false;
        // Swapped, so that no signal announces a value the cache already held.
        return cache.exchange(value) != value;
    }
}

// A value of a store-backed group, as `stored` under key on the group's store object.
template <typename Cache>
bool changeStoredValue(core::AppSettingsObject& object, QString const& key, Cache& cache,
                       CachedType<Cache> const& value, QVariant const& stored)
{
    return changeValue(cache, value, [&] { return writeStoredValue(object, key, stored); });
}

// The same, stored as a variant of the value's own type.
template <typename Cache>
bool changeStoredValue(core::AppSettingsObject& object, QString const& key, Cache& cache,
                       CachedType<Cache> const& value)
{
    return changeStoredValue(object, key, cache, value, QVariant::fromValue(value));
}

// A value kept in the application's native settings under prefix + key.
template <typename Cache>
bool changeNativeValue(QString const& prefix, QString const& key, Cache& cache, CachedType<Cache> const& value,
                       QVariant const& stored)
{
    return changeValue(cache, value, [&] { return writeNativeValue(prefix, key, stored); });
}

template <typename Cache>
bool changeNativeValue(QString const& prefix, QString const& key, Cache& cache, CachedType<Cache> const& value)
{
    return changeNativeValue(prefix, key, cache, value, QVariant::fromValue(value));
}

} // namespace core::settings::detail
