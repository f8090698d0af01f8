#include "libcore/settings/streaming_store.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/settings/detail/value_writes.h"

#include <QTextStream>

namespace core::settings::rtmp::detail {

namespace {

bool writeAll(core::AppSettingsObject& object, NamedValues const& values)
{
    for (auto const& [key, value] : values) {
        if (!core::settings::detail::writeStoredValue(object, key, value))
            return false;
    }
    return true;
}

void logFailedCommit(P7::SourceLocation const& where)
{
    VZ_LOG_AT(P7::Error, vz::log::Channel::Settings, where)
        << "Streaming settings could not be committed; they keep their old values";
}

} // namespace

bool writeTogether(core::AppSettingsObject& object, NamedValues const& values)
{
    // The object is made outside the transaction: a rollback would take a new object with it while this
    // object still held its id.
    object.initIntoSettings();
    core::AppSettingsObject::TransactionGuard guard;
    if (!writeAll(object, values))
        return false;
    // Inside someone else's transaction the writes share its fate; there is nothing of ours to commit.
    if (!guard.isOpen())
        return true;
    if (guard.commit())
        return true;
    logFailedCommit(VZ_HERE);
    return false;
}

bool saveAll(core::AppSettingsObject& object, NamedValues const& values)
{
    object.initIntoSettings();
    core::AppSettingsObject::TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    if (!writeAll(object, values))
        return false;
    if (guard.commit())
        return true;
    logFailedCommit(VZ_HERE);
    return false;
}

} // namespace core::settings::rtmp::detail
