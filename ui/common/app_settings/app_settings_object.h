#pragma once

#include "libcore/data_storing/app_settings_object.h"

class QString;

namespace ui::common {

// Base of the interface's objects that keep their state in the engine's settings tree. Top-level ones live under
// the one node "ui_root" below the root; their children are bound by them through the engine base.
class AppSettingsObject : public core::AppSettingsObject
{
public:
    // Binds to "ui_root" / name, creating what is missing, then loads. The name is a single field name: a "/" in
    // it is part of the name and makes no deeper level. Call it once the members loadFromSettings fills exist.
    void initFromUIRoot(QString const& name);
};

} // namespace ui::common
