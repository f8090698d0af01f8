#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace core {
class Core;
}

namespace core::facade {

// One custom RTMP server of the user. Entries name the same destination when their uids are equal in any letter
// case.
struct RtmpServer
{
    QString uid;
    QString name;
    QString url;
    QString streamKey;
    bool accessRequired = false;
    QString login;
    QString password;

    bool sameUid(RtmpServer const& other) const;
};

// The user's custom RTMP servers, read and written as one list, and the lock a running broadcast holds on it.
// While locked, setServers stores nothing. serversChanged comes after every stored list, whoever stored it; locked
// and unlocked when a broadcast takes and gives back the lock.
//
// Interface thread only. The engine root outlives it.
class RtmpServers : public QObject
{
    Q_OBJECT

public:
    explicit RtmpServers(core::Core& root, QObject* parent = nullptr);
    ~RtmpServers() override;

    // A fresh uid for a new entry.
    static QString newUid();

    QList<RtmpServer> servers() const;
    // False, with the stored list unchanged, while the list is locked or when it cannot be stored. Entries keep
    // the stored objects of the entries with their uids, so an edit rewrites an entry in place.
    bool setServers(QList<RtmpServer> const& servers);
    bool isLocked() const;

    // Deleting one destination, as the streaming lists' delete buttons do (rtmp_servers_remove.cpp): every stored
    // entry of the uid (any letter case) goes, since the uid is what names a destination and its broadcast stream;
    // a leftover entry of it would bring the deleted row back. False, with the stored list unchanged, while the list
    // is locked, when no entry has the uid, or when the list cannot be stored.
    bool removeServer(QString const& uid);

signals:
    void serversChanged();
    void locked();
    void unlocked();

private:
    core::Core& m_root;
};

} // namespace core::facade
