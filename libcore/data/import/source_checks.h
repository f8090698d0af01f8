#pragma once

#include "libcore/data/placeholders.h"
#include "libcore/info/records.h"

#include <QString>

#include <functional>

// The checks a package's sources go through before they are applied: template placeholders rewritten into devices
// of this machine, then each source asked whether it can be used here. Both only read the machine's state; the
// device lists (cameras, displays, windows, IP cameras) are asked afresh for every source. Used on the UI thread,
// during one import; neither holds a lock.
namespace core::data {

// Whether a source can be used on this machine: its camera, display, window or IP camera is present, its file is
// usable. Kinds that need nothing of the machine (blank, network and web sources, captures of the whole screen)
// are always usable. Never throws.
class SourceValidator
{
public:
    using FileChecker = std::function<bool(QString const& path)>;

    // Files are usable when they exist.
    SourceValidator();

    // An empty function keeps the checker there is.
    void setFileChecker(FileChecker const& checker);

    bool isSourceValid(core::info::SourceInfo const& source) const;

private:
    FileChecker m_fileChecker;
};

// Rewrites the placeholders into the devices present here: "Default Camera" (any letter case) into the first
// camera, "Primary Monitor" and "Secondary Monitor" into the first and second display. A placeholder without such
// a device stays, so that the validator reports the source. Everything else is left as it is.
class SourceResolver
{
public:
    void resolveSource(core::info::SourceInfo& source) const;
    void resolveLayer(core::info::LayerInfo& layer) const;
    void resolvePreset(core::info::PresetInfo& preset) const;
    // Presets in ascending index.
    void resolveProject(core::info::ProjectInfo& project) const;
};

} // namespace core::data
