#pragma once

#include <functional>

// Handing work to the UI thread, the thread of the application object. The application object must exist before
// any of these is called.
namespace core::misc::helpers {

// Whether the calling thread is the thread of the application object (false while there is none).
bool isMainThread();

// Runs the function later on the UI thread, when its event loop comes round to it; never before this call returns,
// also when called on the UI thread. Functions posted from one thread run in posting order. The function must not
// throw. An empty function is ignored. Throws std::runtime_error while no application object exists.
void runInUIThread(std::function<void()> function);

// Runs the function on the UI thread and returns once it has run: at once when called on the UI thread, otherwise
// by posting it and waiting. An exception thrown by the function comes out of this call. The caller must not hold
// anything the UI thread needs to reach the job, and must not call it once the UI event loop has stopped. An empty
// function is ignored.
void runInUIThreadSync(std::function<void()> function);

} // namespace core::misc::helpers
