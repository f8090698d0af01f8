#pragma once

// The test process's peak resident size (VmHWM of /proc/self/status), for checks that a refused input kept memory
// bounded. An earlier peak hides a later one, so a case that must be measured alone runs in a child process.
namespace test_support {

// In KiB; -1 when the kernel does not tell.
long long peakResidentKiB();

// The process's resident size now (VmRSS), in KiB; -1 when the kernel does not tell.
long long residentKiB();

// The anonymous memory the process holds now (RssAnon), in KiB; -1 when the kernel does not tell. A memory map of a
// file does not count here, bytes held in the heap do.
long long anonymousResidentKiB();

// Brings the peak back to the present resident size where the kernel allows it, so that a measurement starts from
// what is in use now rather than from a peak of the start-up.
void resetPeakResident();

} // namespace test_support
