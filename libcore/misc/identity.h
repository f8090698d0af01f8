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

// The installation's identifier, 32 hexadecimal digits kept in the default QSettings under "user/id". A missing or
// malformed stored value is replaced by a new generateGUID(), which is stored. UI thread.
QString userId();
// The stored value as it is; empty when there is none.
QString readUserIdFromSettings();
void writeUserIdToSettings(QString const& id);
// Exactly 32 hexadecimal digits, of either case.
bool isUserIdFormatValid(QString const& id);

} // namespace core::misc
