#pragma once

#include <QUrl>

#include <optional>

// What the effect store window may reach: pages, downloads and pack pages of the store's own origin only.
namespace ui::dialogs::effects {

// The store's origin, the scheme, host and port of its start page, taken from the download site setting (read
// anew at every call). Accepted only as https, or as http to this machine (127.0.0.1, ::1, localhost), where a
// test's server runs; otherwise, or while the setting is empty, an invalid URL: then nothing is reached.
QUrl storeOrigin();
// The store's start page, "/effects/store/?os=mac" under the origin (the store knows its clients by that query);
// invalid when the origin is.
QUrl storeStartPage();

// Whether the address lies on the origin: same scheme, host and port (a default port counts as given).
bool isOnOrigin(QUrl const& url, QUrl const& origin);
// Scheme, host and port of the address, for the log: an address may carry a token in its path or query.
QString originText(QUrl const& url);
// The query item "i" of a download link read as a base-10 integer; nothing when there is none or it does not parse.
std::optional<int> downloadIndex(QUrl const& url);

} // namespace ui::dialogs::effects
