#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

// The preferences of one domain, kept for the user in "<config folder>/<domain>.conf", where other programs of
// the product (the virtual camera among them) read them too. The file is a small INI file of one section,
// "[Preferences]", with one "key=value" line per preference; a data value is written "data:" followed by its
// Base64 form, anything else reads as text. Lines this code does not know are kept as they are.
namespace core::settings::detail {

// The domain of the virtual video device, whose "CameraName" is the camera's name as other programs see it.
QString virtualVideoDeviceDomain();

class PreferencesDomain
{
public:
    explicit PreferencesDomain(QString domain);

    QString filePath() const;

    // The value as the file holds it now, with changes not yet synchronised over it: a QByteArray for a data
    // value, a QString for any other value, an invalid QVariant when the key is missing or the file unreadable.
    QVariant value(QString const& key) const;

    // Kept in memory until synchronize() writes it.
    void setData(QString const& key, QByteArray const& data);

    // Writes the changes set since the last synchronisation over what the file holds now, atomically, so a reader
    // sees the old file or the new one and never a part. False, with the changes still pending, when the file
    // could not be written.
    bool synchronize();

private:
    QString m_domain;
    QMap<QString, QByteArray> m_pending;
};

} // namespace core::settings::detail
