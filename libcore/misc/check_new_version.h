#pragma once

#include <QString>

#include <cstddef>

namespace core::misc {

// Asks the update service at updateHost (the general setting "update_host", read by the caller on its own thread)
// for the latest version and answers its text when it is strictly newer than the running version; empty when it
// is not, or when that cannot be learned (no answer, a status other than 200, an answer without a valid
// "version"). An empty host makes no request and answers empty. Blocks for the length of one request; never
// throws; safe on any thread.
QString checkNewVersion(QString const& updateHost);

// A libcurl write callback: appends the size × count bytes received to the std::string at target, which the caller
// empties before the transfer, and answers that product (0, which stops the transfer, when there is no target).
std::size_t versionReceive(void* contents, std::size_t size, std::size_t count, void* target);

} // namespace core::misc
