#pragma once

#include "core/facade/rtmp_servers.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace ui::settings::view::rtmp {

// What an RTMP address field holds, taken apart: the address without credentials, and a login and password that were
// written into it ("rtmp://user:secret@host/app"), which belong in the login fields instead.
struct RtmpAddress
{
    QString url;
    bool hasCredentials = false;
    QString login;
    QString password;
};
RtmpAddress takeCredentialsOut(QString const& text);

// An address a broadcast can be opened to: one of the schemes rtmp, rtmps, rtmpt and rtmpe in any letter case, "://"
// and a host, with no blank anywhere.
bool isValidRtmpUrl(QString const& url);

// The server a form makes of what its fields hold (typed, whose uid is not looked at): a new one (no name, address or
// key when the form was loaded) gets a fresh uid, an edited one keeps the loaded server's.
core::facade::RtmpServer composeServer(core::facade::RtmpServer const& loaded, bool isNew,
                                       core::facade::RtmpServer typed);
// Whether a stored entry other than the loaded one (the first of its uid) has the uid of the server made.
bool clashesWithStored(core::facade::RtmpServers const* servers, core::facade::RtmpServer const& loaded,
                       core::facade::RtmpServer const& made);

// The fields of one custom RTMP server: name, server address, stream key, and "Access required" with the login
// fields under it. It validates what was typed and builds the server from it; it stores nothing. Errors are the
// fields' error marks; a mark goes once its field is valid again, typing never sets one.
class ServerInfoWidget : public QWidget
{
    Q_OBJECT

public:
    // The servers are read for the duplicate check; null: no check.
    explicit ServerInfoWidget(core::facade::RtmpServers* servers, QWidget* parent = nullptr);
    ~ServerInfoWidget() override;

    // A server whose name, address and key are all empty is new: the built server gets a fresh uid.
    void setServerInfo(core::facade::RtmpServer const& server);
    core::facade::RtmpServer serverInfo() const;
    bool isNew() const;

    // Marks every wrong field; true, with editingDone(), only when all are right.
    bool validate();
    // Empties the fields and their marks and rolls the login fields in; the loaded server stays.
    void clear();
    void setFrameEnabled(bool enabled);
    void setHorizontalMargins(int margin);

signals:
    void needShowWidgetToUser(QWidget* widget);
    void editingDone();
    void canceled();

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::rtmp
