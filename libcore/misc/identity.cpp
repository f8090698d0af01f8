#include "libcore/misc/identity.h"

#include "libcore/misc/machine_info.h"
#include "libcore/misc/version.h"

#include <QUuid>

namespace core::misc {

namespace {

QString const campaignIdentifier = QStringLiteral("4999");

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

} // namespace core::misc
