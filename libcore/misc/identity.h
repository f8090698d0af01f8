#pragma once

#include <QString>

namespace core::misc {

// A new random identifier: 32 lower-case hexadecimal digits, no separators.
QString generateGUID();
// The user agent of every HTTP request of the program: "Mozilla/5.0 (<system>) Vezmora/<version>".
QString commonUserAgent();
// Query values of the web links.
QString campaignId();
QString partnerId();

} // namespace core::misc
