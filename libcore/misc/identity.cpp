#include "libcore/misc/identity.h"

#include "libcore/misc/machine_info.h"
#include "libcore/misc/version.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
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
    // Made once: every request carries it, and the system's name is read from a file.
    static QString const agent = QStringLiteral("Mozilla/5.0 (%1) Vezmora/%2").arg(osVersion(), applicationVersion());
    return agent;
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

QString machineIdFrom(QByteArray const& systemMachineId)
{
    QByteArray source = systemMachineId.trimmed();
    if (source.isEmpty())
        source = "host:" + QSysInfo::machineHostName().toUtf8();
    // An application-specific HMAC keyed with the machine id: other programs that hash the same id get another value,
    // and the value does not lead back to the id.
    QByteArray const digest =
        QMessageAuthenticationCode::hash("vezmora machine id", source, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(16).toHex());
}

namespace {

QString readMachineId()
{
    for (char const* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray const id = file.read(256).trimmed();
            if (!id.isEmpty())
                return machineIdFrom(id);
        }
    }
    return machineIdFrom(QByteArray());
}

} // namespace

QString machineId()
{
    // Read once: the system's id does not change while the program runs, and every web API request carries it.
    static QString const id = readMachineId();
    return id;
}

} // namespace core::misc
