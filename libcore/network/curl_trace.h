#pragma once

#include <string>

namespace core::network {

// Switches libcurl's transfer trace on for a handle (CURL*) when the program runs verbose (P7::Logger::verbose()),
// written to the standard error as libcurl's own trace is, but with credentials blanked: the values of authorisation
// and cookie headers, and the user names libcurl mentions when it authenticates. Otherwise the handle is left as it is.
void setRedactedVerboseTrace(void* curl);

// One line of the trace as it will be written. `kind` is libcurl's curl_infotype.
std::string redactTraceLine(int kind, std::string const& line);

} // namespace core::network
