#pragma once

#include <QString>
#include <QVariant>

namespace core {
class AppSettingsObject;
}

// The one write of a settings setter. A setter compares the new value with its cache first; then it writes, and
// only when the write was stored does it update the cache and emit its signal, so that a group never reports a
// value it could not keep. A refused write is logged here under "Settings".
namespace core::settings::detail {

// A value of a store-backed group, on the group's store object (bound first when unbound).
bool writeStoredValue(core::AppSettingsObject& object, QString const& key, QVariant const& value);

// A value of a group kept in the application's native settings under prefix + key (General, MobileConnect).
// Every call opens the native settings afresh with the company and application names of the build.
bool writeNativeValue(QString const& prefix, QString const& key, QVariant const& value);
QVariant readNativeValue(QString const& prefix, QString const& key, QVariant const& defaultValue);

} // namespace core::settings::detail
