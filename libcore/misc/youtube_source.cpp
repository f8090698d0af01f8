#include "libcore/misc/youtube_source.h"

#include "libcore/misc/build_values.h"
#include "libcore/misc/curl_helpers.h"
#include "libcore/misc/helpers/string_conversions.h"
#include "libcore/misc/youtube_source_config.h"

#include <QByteArray>
#include <QDebug>
#include <QLocale>
#include <QString>
#include <QSysInfo>

#include <openssl/evp.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#ifndef VZ_WEBVIDEO_SIGNING_TEXT
#error "VZ_WEBVIDEO_SIGNING_TEXT must be defined by the build"
#endif
#ifndef VZ_WEBVIDEO_RESOLVER_URL
#error "VZ_WEBVIDEO_RESOLVER_URL must be defined by the build"
#endif

namespace core::misc::youtubesource {

namespace {

constexpr char kSigningText[] = VZ_WEBVIDEO_SIGNING_TEXT;

constexpr bool isPrintableAscii(char const* text)
{
    for (; *text; ++text) {
        if (*text < 0x20 || *text > 0x7e)
            return false;
    }
    return true;
}

// The resolver checks the signature against its own copy of this text, so a wrong one fails every request.
static_assert(sizeof(kSigningText) - 1 == 22, "the signing text must be 22 characters long");
static_assert(isPrintableAscii(kSigningText), "the signing text must be printable ASCII");

// The system name the resolver service knows this program by.
constexpr char kSystemName[] = "mac";

std::string resolverAddress()
{
    char const* fromEnvironment = std::getenv("VEZMORA_WEBVIDEO_RESOLVER");
    if (fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return VZ_WEBVIDEO_RESOLVER_URL;
}

std::string sha1Hex(std::string const& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("Cannot sign the request");
    static char const kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0f]);
    }
    return hex;
}

// Every byte outside the unreserved set is percent-encoded, so no value can end its field or start another.
std::string formValue(std::string const& value)
{
    return QByteArray::fromStdString(value).toPercentEncoding().toStdString();
}

std::string requestBody(std::string const& url)
{
    std::string const version = helpers::qtomb(QSysInfo::productVersion());
    // The user's locale, not the interface language the program was switched to: the resolver picks the
    // description's language by it.
    std::string const language = helpers::qtomb(QLocale::system().name().section(QLatin1Char('_'), 0, 0));
    std::string const signature = sha1Hex(kSystemName + version + language + url + kSigningText);
    return "url=" + formValue(url) + "&os=" + formValue(kSystemName) + "&version=" + formValue(version) +
           "&lang=" + formValue(language) + "&sig=" + formValue(signature);
}

} // namespace

IYoutubeStreamConfig* generateYoutubeStreamConfig(char const* url)
{
    return generateYoutubeStreamConfig(url, nullptr);
}

IYoutubeStreamConfig* generateYoutubeStreamConfig(char const* url, std::atomic<bool> const* cancelled)
{
    auto* config = new YoutubeSourceConfig();
    if (!url)
        return config; // no page to ask about: an empty answer, as for a failed request
    try {
        config->setText(curl::post(resolverAddress(), requestBody(url), cancelled));
    } catch (std::runtime_error const& e) {
        qWarning("Web video resolver: %s", e.what());
    }
    return config;
}

void destroyYoutubeStreamConfig(IYoutubeStreamConfig* config)
{
    delete config;
}

int youtubeStreamConfigVersion()
{
    return 6;
}

void setProxy(char const* host, char const* port, char const* user, char const* password)
{
    curl::setProxy(host, port, user, password);
}

} // namespace core::misc::youtubesource
