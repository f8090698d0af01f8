#pragma once

#include <QString>

namespace core::data {

// The fixed source names a template carries in place of devices of the machine that exported it: the writer puts
// them into template presets, the import resolves them to the devices present.
inline QString const kDefaultCameraPlaceholder = QStringLiteral("Default Camera");
inline QString const kPrimaryMonitorPlaceholder = QStringLiteral("Primary Monitor");
inline QString const kSecondaryMonitorPlaceholder = QStringLiteral("Secondary Monitor");

} // namespace core::data
