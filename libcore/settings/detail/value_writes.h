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

// QSettings guards its file with "<file>.lock" while it writes. A process killed after making that lock and before
// writing its id into it leaves it empty, and every later write waits 30 s for it to grow stale. At the start, an
// empty lock of the program's native settings files (the application's default one and the build's company file)
// is removed: no other copy of the program runs beside this one (the single-instance guard), and a lock whose
// holder wrote its id is left to QSettings, which takes it over at once when that process is gone.
void removeAbandonedNativeLocks();

} // namespace core::settings::detail
