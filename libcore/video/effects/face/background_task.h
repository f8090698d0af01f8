#pragma once

#include <functional>

namespace core::video::effects::face_modifications {

// Runs the work on the Qt global thread pool. Besides the pool's own queue, the hand-over goes through an atomic
// with release and acquire order, which the thread sanitizer sees (it does not see inside Qt's locks). The work must
// not throw.
void runInBackground(std::function<void()> work);

} // namespace core::video::effects::face_modifications
