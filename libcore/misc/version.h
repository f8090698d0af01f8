#pragma once

#include <QString>

#include <cstdint>

// The running program's version and the rules by which version texts are validated, compared and split.
namespace core::misc {

// The four numbers of a version, in the order written.
struct FullAppVersion
{
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;
    std::int32_t build = 0;
};

bool operator==(FullAppVersion const& left, FullAppVersion const& right);
bool operator!=(FullAppVersion const& left, FullAppVersion const& right);

// The build's four-number version.
QString applicationVersion();

// Three or four dot-separated runs of decimal digits, nothing before or after.
bool isValidVersion(QString const& version);

// 1 when the first is greater, -1 when it is smaller, 0 when equal; a missing fourth number counts as 0, and so does a
// number too large for 32 bits. Throws std::invalid_argument when either text fails isValidVersion: text from
// outside the program must be checked first.
int compareVersions(QString const& first, QString const& second);

// Exactly four numbers; anything else gives four zeros and sets *ok (when given) to false.
FullAppVersion decomposeFullVersion(QString const& version, bool* ok = nullptr);

} // namespace core::misc
