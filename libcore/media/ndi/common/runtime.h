#pragma once

#include "platform/ndi/runtime_api.h"

#include <QString>

namespace core::media::ndi {

// The NDI runtime is a library loaded at run time, not linked: the program starts without it, and then NDI is
// empty (no sources, no receivers, no output). The environment variable VEZMORA_NDI_RUNTIME names the library;
// without it the program's own runtime is taken from where the build puts it.
//
// Any thread. A library once loaded stays loaded for the life of the process: the handles it gave out may still be
// in use anywhere.

// The path the next runtime() call loads.
QString runtimeLibraryPath();

// The table of the library at runtimeLibraryPath(), loaded on the first call for that path; null when the library
// is missing, exports no table, or serves another version of it (logged once per path). Callers take the table
// once, when they are made, and keep it.
platform::ndi::Runtime const* runtime();

} // namespace core::media::ndi
