#include "libcore/misc/check_new_version.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/update_checker_log.h"
#include "libcore/misc/urls.h"
#include "libcore/misc/version.h"
#include "libcore/network/http.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTextStream>

#include <climits>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace core::misc {

namespace {

QString newerVersion(std::vector<char> const& body)
{
    if (body.size() > static_cast<std::size_t>(INT_MAX)) {
        return QString();
    }
    QJsonDocument const document = QJsonDocument::fromJson(QByteArray(body.data(), static_cast<int>(body.size())));
    if (document.isNull()) {
        P7::LogWrapper(P7::Warning, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
            << "The update service's answer is not JSON";
        return QString();
    }
    // An array document gives an empty object, which has no version.
    QJsonObject const answer = document.object();
    if (!answer.contains(QLatin1String("version"))) {
        return QString();
    }
    QString const serviceVersion = answer.value(QLatin1String("version")).toString();
    QString const runningVersion = applicationVersion();
    if (!isValidVersion(serviceVersion) || !isValidVersion(runningVersion)) {
        P7::LogWrapper(P7::Warning, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
            << "Cannot compare the service's version \"" << serviceVersion << "\" with the running version \""
            << runningVersion << "\"";
        return QString();
    }
    return compareVersions(serviceVersion, runningVersion) > 0 ? serviceVersion : QString();
}

} // namespace

QString checkNewVersion(QString const& updateHost)
{
    try {
        QString const description = urls::newVersionDescription(updateHost);
        if (description.isEmpty()) {
            // Not a fault: without a host the user chose, nothing is asked of anybody.
            P7::LogWrapper(P7::Info, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
                << "No update host is set: no update check is made";
            return QString();
        }
        std::string const link = description.toStdString();
        network::http::ResponsePtr const response = network::http::get(link, nullptr);
        if (!response || !response->isOk()) {
            P7::LogWrapper(P7::Warning, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
                << "The update service did not answer with success";
            return QString();
        }
        return newerVersion(response->body());
    } catch (std::exception const& e) {
        P7::LogWrapper(P7::Error, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
            << "The update check failed: " << e.what();
    } catch (...) {
        P7::LogWrapper(P7::Error, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
            << "The update check failed";
    }
    return QString();
}

std::size_t versionReceive(void* contents, std::size_t size, std::size_t count, void* target)
{
    if (!target || (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)) {
        return 0;
    }
    std::size_t const length = size * count;
    if (length == 0) {
        return 0;
    }
    if (!contents) {
        return 0;
    }
    // libcurl hands a body over in as many pieces as it arrived in, so each piece goes after the ones before.
    static_cast<std::string*>(target)->append(static_cast<char const*>(contents), length);
    return length;
}

} // namespace core::misc
