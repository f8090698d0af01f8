#pragma once

// What the tests of the update check know of the update service they stand up on 127.0.0.1.

#include <string>

namespace misc_test {

// The page the update check asks for the latest version.
inline std::string const kLatestVersionPage = "/get_latestversion_mac.php";

} // namespace misc_test
