#pragma once

#include <QString>

class QUrl;

// The four roots of the maker's web API, under which every command is posted. They come from the web site of the
// general settings (General::Site::WebSite), which is empty by default: every root is then empty and no command
// leaves the machine. So that access tokens and passwords never travel in clear, a site is taken only with
// "https", or with "http" to this machine itself (127.0.0.1, ::1, localhost: the test servers); any other site
// gives empty roots and a warning. UI thread (the settings are read there).
namespace core::urls {

// The site + "/api".
QString webAPI();
// webAPI() + "/2".
QString webAPI2();
// webAPI2() + "/contacts/".
QString webAPI2Contacts();
// webAPI2() + "/messages/".
QString webAPI2Messaging();

// Whether an address of the maker's services may carry a secret: one of the secure scheme ("https", "wss") to any
// host, or one of the plain scheme ("http", "ws") only to this machine itself (127.0.0.1, ::1, localhost: the test
// servers). Schemes are compared without regard to case; an address without a host is refused.
bool isSafeServiceAddress(QUrl const& url, QLatin1String secureScheme, QLatin1String plainScheme);

// The site an address of the maker's services may use: the address without its trailing "/", or empty when it
// is empty, is not an absolute http or https address, or is plain http to another machine.
QString acceptedWebSite(QString const& address);

} // namespace core::urls
