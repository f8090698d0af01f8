#pragma once

// One-time carrying of older versions' data into the current storage. Start-up calls performRequiredImports once
// per run on the UI thread, before the engine exists; each import keeps a done-flag and runs to its end at most
// once per installation.
namespace core::data_storing::import {

void performRequiredImports();
// Effects, favourites and effect stacks from the old "vz/" settings into the state database and the new keys.
void importEffectsIfNeeded();
// Looks at the per-box layer data older versions kept; carries nothing over, reports what it found.
void importWebcamCropInfoFrom75IfNeeded();

} // namespace core::data_storing::import
