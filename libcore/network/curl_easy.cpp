#include "libcore/network/http.h"

#include "libcore/misc/identity.h"
#include "libcore/network/i_proxy_settings.h"
#include "libcore/network/root_certificates.h"
#include "libcore/network/timeouts.h"

#include <QString>

#include <curl/curl.h>

namespace core::network {

namespace {

// Runs for every TLS context of a handle: the built-in roots join whatever store libcurl set up, so a machine
// with an old or empty store still reaches the public servers. Fails the transfer only by an exception.
CURLcode addBuiltInRootCertificates(CURL*, void* sslContext, void*)
{
    try {
        root_certificates::addBuiltInToContext(sslContext);
    } catch (...) {
        // Nothing may unwind through libcurl; a context that could not be set up ends the transfer.
        return CURLE_ABORTED_BY_CALLBACK;
    }
    return CURLE_OK;
}

} // namespace

int init()
{
    return static_cast<int>(curl_global_init(CURL_GLOBAL_ALL));
}

void deinit()
{
    curl_global_cleanup();
}

std::string curlProxyText()
{
    IProxySettings const* network = currentProxySettings();
    // An enabled proxy without an address names no server; the request manager then goes direct too.
    if (!network || !network->isProxyEnabled() || network->address().isEmpty())
        return std::string();
    QString text = QStringLiteral("%1:%2").arg(network->address()).arg(network->port());
    if (!network->username().isEmpty() || !network->password().isEmpty())
        text = network->username() + QLatin1Char(':') + network->password() + QLatin1Char('@') + text;
    return text.toUtf8().toStdString();
}

void* curl_easy_init_http_only()
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return nullptr;
    // A redirect into another protocol (file:, ftp:) ends the transfer like a first address in one does. A handle
    // that cannot be limited is not handed out.
    if (curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        curl_easy_cleanup(curl);
        return nullptr;
    }
    return curl;
}

void* curl_easy_init_ex()
{
    CURL* curl = static_cast<CURL*>(curl_easy_init_http_only());
    if (!curl)
        return nullptr;
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 1 is taken as 2 by libcurl since 7.66: the name must match.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &addBuiltInRootCertificates);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // A loop of redirects ends the transfer.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, misc::commonUserAgent().toUtf8().constData());
    std::string const proxy = curlProxyText();
    if (!proxy.empty())
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    applyRequestTimeouts(curl);
    return curl;
}

} // namespace core::network
