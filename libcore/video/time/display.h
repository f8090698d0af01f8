#pragma once

// Kept only for sources that still include the old header of the single time display; the clock, the timer and
// the stopwatch now have headers of their own.
#include "libcore/video/time/time.h"
