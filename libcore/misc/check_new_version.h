#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <memory>

namespace core::misc {

// Asks the update service at updateHost (the general setting "update_host", read by the caller on its own thread)
// for the latest version and answers its text when it is strictly newer than the running version; empty when it
// is not, or when that cannot be learned (no answer, a status other than 200, an answer without a valid
// "version"). An empty host makes no request and answers empty. Blocks for the length of one request; never
// throws; safe on any thread.
QString checkNewVersion(QString const& updateHost);

// What one ask of the update service learned, for a caller that tells the user: a failure is not "up to date".
struct VersionCheckOutcome
{
    enum class Result
    {
        Newer,    // version holds the published, newer version
        UpToDate, // the published version is the running one or older
        Failed,   // no host, no answer, a status other than 200, an answer too big, not JSON or without a version
    };
    Result result = Result::Failed;
    QString version;
};

// The same ask as checkNewVersion, with the outcome told apart. A published version may also be written with two
// numbers ("99.0"), which counts as its third number 0. An answer above kMaxVersionAnswerBytes is a failure.
// Blocks for the length of one request, or until about a second after `canceled` turns true (a failure then);
// never throws; safe on any thread once the user id exists.
VersionCheckOutcome checkNewVersionOutcome(QString const& updateHost,
                                           std::shared_ptr<std::atomic<bool> const> canceled = nullptr);

// A version description is a few dozen bytes; anything near this is not one.
constexpr std::size_t kMaxVersionAnswerBytes = std::size_t(64) << 10;

// A libcurl write callback: appends the size × count bytes received to the std::string at target, which the caller
// empties before the transfer, and answers that product (0, which stops the transfer, when there is no target).
std::size_t versionReceive(void* contents, std::size_t size, std::size_t count, void* target);

} // namespace core::misc
