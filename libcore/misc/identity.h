#pragma once

#include <QByteArray>
#include <QString>

namespace core::misc {

// A new random identifier: 32 lower-case hexadecimal digits, no separators.
QString generateGUID();
// The user agent of every HTTP request of the program: "Mozilla/5.0 (<system>) Vezmora/<version>".
QString commonUserAgent();
// Query values of the web links.
QString campaignId();
QString partnerId();

// The installation's identifier, 32 hexadecimal digits kept in the default QSettings under "user/id". A missing or
// malformed stored value is replaced by a new generateGUID(), which is stored. UI thread.
QString userId();
// The stored value as it is; empty when there is none.
QString readUserIdFromSettings();
void writeUserIdToSettings(QString const& id);
// Exactly 32 hexadecimal digits, of either case.
bool isUserIdFormatValid(QString const& id);

// An opaque identifier of this machine, the same for every run and every user: 32 lower-case hexadecimal digits
// of an application-specific HMAC-SHA256 keyed with the system's machine id (/etc/machine-id, else /var/lib/dbus/machine-id), never the id itself,
// which other programs use to recognise the machine. Made from the host name when neither file can be read.
QString machineId();
// The same from the text of a machine-id file (an empty text takes the host name).
QString machineIdFrom(QByteArray const& systemMachineId);

} // namespace core::misc
