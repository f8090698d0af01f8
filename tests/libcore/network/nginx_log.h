#pragma once

// Reading the access log of the nginx the tests stand up.

#include <string>

namespace http_test {

// nginx logs an absent header as empty in its JSON-escaped format ("-" in the plain one).
inline bool absentInLog(std::string const& value)
{
    return value.empty() || value == "-";
}

} // namespace http_test
