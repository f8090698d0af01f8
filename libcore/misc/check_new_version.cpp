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
#include <QStringList>
#include <QTextStream>

#include <climits>
#include <exception>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace core::misc {

namespace {

using Result = VersionCheckOutcome::Result;

void logWarning(int line, char const* function, QString const& text)
{
    P7::LogWrapper(P7::Warning, kUpdateCheckerLogModule, line, __FILE__, function).textStream() << text;
}

// A two-number version ("99.0") as the three-number one it stands for; anything else unchanged.
QString withThirdNumber(QString const& version)
{
    QStringList const parts = version.split(QLatin1Char('.'));
    if (parts.size() != 2) {
        return version;
    }
    return isValidVersion(version + QStringLiteral(".0")) ? version + QStringLiteral(".0") : version;
}

VersionCheckOutcome outcomeOf(std::vector<char> const& body, bool acceptTwoNumbers)
{
    if (body.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    QJsonDocument const document = QJsonDocument::fromJson(QByteArray(body.data(), static_cast<int>(body.size())));
    if (document.isNull()) {
        logWarning(__LINE__, __func__, QStringLiteral("The update service's answer is not JSON"));
        return {};
    }
    // An array document gives an empty object, which has no version.
    QJsonObject const answer = document.object();
    if (!answer.contains(QLatin1String("version"))) {
        logWarning(__LINE__, __func__, QStringLiteral("The update service's answer has no version"));
        return {};
    }
    QString const serviceVersion = answer.value(QLatin1String("version")).toString();
    QString const comparable = acceptTwoNumbers ? withThirdNumber(serviceVersion) : serviceVersion;
    QString const runningVersion = applicationVersion();
    if (!isValidVersion(comparable) || !isValidVersion(runningVersion)) {
        logWarning(__LINE__, __func__,
                   QStringLiteral("Cannot compare the service's version \"%1\" with the running version \"%2\"")
                       .arg(serviceVersion.left(64), runningVersion));
        return {};
    }
    if (compareVersions(comparable, runningVersion) > 0) {
        return {Result::Newer, serviceVersion};
    }
    return {Result::UpToDate, QString()};
}

// Ends a transfer once the one who asked no longer waits for it; libcurl asks about once a second, also while
// no byte moves.
class Cancellation : public network::ICurlProgressCallback
{
public:
    explicit Cancellation(std::shared_ptr<std::atomic<bool> const> canceled) : m_canceled(std::move(canceled)) {}
    void reportProgress(float, float) override {}
    bool isCanceled() const override { return m_canceled && m_canceled->load(); }

private:
    std::shared_ptr<std::atomic<bool> const> m_canceled;
};

VersionCheckOutcome ask(QString const& updateHost, bool acceptTwoNumbers, std::size_t maxBodyBytes,
                        std::shared_ptr<std::atomic<bool> const> canceled)
{
    try {
        QString const description = urls::newVersionDescription(updateHost);
        if (description.isEmpty()) {
            // Not a fault: without a host the user chose, nothing is asked of anybody.
            P7::LogWrapper(P7::Info, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
                << "No update host is set: no update check is made";
            return {};
        }
        std::string const link = description.toStdString();
        Cancellation cancellation(std::move(canceled));
        network::http::ResponsePtr const response = network::http::get(link, &cancellation, maxBodyBytes);
        if (!response || !response->isOk()) {
            logWarning(__LINE__, __func__, QStringLiteral("The update service did not answer with success"));
            return {};
        }
        return outcomeOf(response->body(), acceptTwoNumbers);
    } catch (std::exception const& e) {
        P7::LogWrapper(P7::Error, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
            << "The update check failed: " << e.what();
    } catch (...) {
        P7::LogWrapper(P7::Error, kUpdateCheckerLogModule, __LINE__, __FILE__, __func__).textStream()
            << "The update check failed";
    }
    return {};
}

} // namespace

QString checkNewVersion(QString const& updateHost)
{
    VersionCheckOutcome const outcome = ask(updateHost, false, network::kMaxBodyBytes, nullptr);
    return outcome.result == Result::Newer ? outcome.version : QString();
}

VersionCheckOutcome checkNewVersionOutcome(QString const& updateHost, std::shared_ptr<std::atomic<bool> const> canceled)
{
    return ask(updateHost, true, kMaxVersionAnswerBytes, std::move(canceled));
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
