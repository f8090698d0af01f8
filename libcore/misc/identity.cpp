#include "libcore/misc/identity.h"

#include "libcore/misc/machine_info.h"
#include "libcore/misc/version.h"

#include <QRegularExpression>
#include <QSettings>
#include <QUuid>

namespace core::misc {

namespace {

QString const campaignIdentifier = QStringLiteral("4999");
QString const kUserIdKey = QStringLiteral("user/id");

} // namespace

QString generateGUID()
{
    return QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex());
}

QString commonUserAgent()
{
    return QStringLiteral("Mozilla/5.0 (%1) Vezmora/%2").arg(osVersion(), applicationVersion());
}

QString campaignId()
{
    return campaignIdentifier;
}

QString partnerId()
{
    return QStringLiteral("1");
}

QString userId()
{
    QString const stored = readUserIdFromSettings();
    if (isUserIdFormatValid(stored))
        return stored;
    QString const fresh = generateGUID();
    writeUserIdToSettings(fresh);
    return fresh;
}

QString readUserIdFromSettings()
{
    return QSettings().value(kUserIdKey).toString();
}

void writeUserIdToSettings(QString const& id)
{
    QSettings().setValue(kUserIdKey, id);
}

bool isUserIdFormatValid(QString const& id)
{
    // Anchored at both ends: "$" alone would also pass a trailing line break.
    static QRegularExpression const format(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-F]{32}")),
                                           QRegularExpression::CaseInsensitiveOption);
    return format.match(id).hasMatch();
}

} // namespace core::misc
