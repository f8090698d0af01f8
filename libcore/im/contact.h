#pragma once

#include <QObject>
#include <QString>

namespace core::im {

// One messaging contact, shared by std::shared_ptr among the contact list, calls and video-call descriptors. The
// messaging core owns the values; the others read them and follow the change signals.
class Contact : public QObject
{
    Q_OBJECT

public:
    Contact(int id, QString const& name);
    ~Contact() override;

    int id() const { return m_id; }

    QString name() const { return m_name; }
    // Emits nameChanged() after a change; the same text again changes nothing.
    void setName(QString const& name);

    // True while the contact is connected.
    bool isOnline() const { return m_online; }
    void setOnline(bool online);

signals:
    void nameChanged();
    void onlineChanged(bool online);

private:
    int const m_id;
    QString m_name;
    bool m_online = false;
};

} // namespace core::im
