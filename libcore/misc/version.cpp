#include "libcore/misc/version.h"

#include <QRegularExpression>

#include <array>
#include <stdexcept>

namespace core::misc {

namespace {

// \z rather than $: a trailing line break must not pass. \d stays ASCII-only without the Unicode option. The
// patterns are made per call so that pool threads share nothing.
QRegularExpression versionPattern()
{
    return QRegularExpression(QStringLiteral("\\A(\\d+)\\.(\\d+)\\.(\\d+)(\\.(\\d+))?\\z"));
}

QRegularExpression fullVersionPattern()
{
    return QRegularExpression(QStringLiteral("\\A(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)\\z"));
}

// An absent group and a number beyond 32 bits both give 0, as toInt does.
std::int32_t number(QRegularExpressionMatch const& match, int group)
{
    return match.captured(group).toInt(nullptr, 10);
}

std::array<std::int32_t, 4> numbers(QString const& version)
{
    QRegularExpressionMatch const match = versionPattern().match(version);
    if (!match.hasMatch()) {
        throw std::invalid_argument("Invalid versions format.");
    }
    return {number(match, 1), number(match, 2), number(match, 3), number(match, 5)};
}

} // namespace

bool operator==(FullAppVersion const& left, FullAppVersion const& right)
{
    return left.major == right.major && left.minor == right.minor && left.patch == right.patch &&
           left.build == right.build;
}

bool operator!=(FullAppVersion const& left, FullAppVersion const& right)
{
    return !(left == right);
}

QString applicationVersion()
{
    return QStringLiteral(VZ_VERSION_STRING);
}

bool isValidVersion(QString const& version)
{
    return versionPattern().match(version).hasMatch();
}

int compareVersions(QString const& first, QString const& second)
{
    std::array<std::int32_t, 4> const a = numbers(first);
    std::array<std::int32_t, 4> const b = numbers(second);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return a[i] > b[i] ? 1 : -1;
        }
    }
    return 0;
}

FullAppVersion decomposeFullVersion(QString const& version, bool* ok)
{
    QRegularExpressionMatch const match = fullVersionPattern().match(version);
    if (ok) {
        *ok = match.hasMatch();
    }
    if (!match.hasMatch()) {
        return {};
    }
    return {number(match, 1), number(match, 2), number(match, 3), number(match, 4)};
}

} // namespace core::misc
