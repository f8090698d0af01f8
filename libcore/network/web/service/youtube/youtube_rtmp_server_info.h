#pragma once

#include "libcore/network/web/service/base_rtmp_server_info.h"

#include <QMap>
#include <QSize>
#include <QString>

#include <memory>

namespace core::network::web::service {

// The YouTube ingest lookup. A sign-in ends with the push notification (the broadcast itself is made by the
// lookup that starts streaming); a lookup asks for a new broadcast with the YouTube stream settings and, when a
// thumbnail is set, uploads it afterwards: only a plain file holding a whole JPEG or PNG picture of at most 2 MiB and
// 8192 pixels a side, checked in the bytes read for the upload; any other file is logged and nothing is sent. The
// token is the RTMP settings' YouTube token.
//
// UI thread only.
class YoutubeRtmpServerInfo : public BaseRtmpServerInfo
{
    Q_OBJECT

public:
    explicit YoutubeRtmpServerInfo(IServiceHost* host);
    ~YoutubeRtmpServerInfo() override;

    bool hasToken() const override;
    // Emits tokenChanged() twice: once through the settings, once itself.
    void clearToken() override;
    QString guid() const override;

    // Category id -> name, from the last successful requestVideoCategories(): an answer that holds no category
    // with both an id and a name counts as failed and keeps the list.
    QMap<QString, QString> const& videoCategories() const;
    // Asks the web API for YouTube's categories; videoCategoriesRequestComplete() tells how it went.
    void requestVideoCategories();

    // Low latency is asked for only below 4K: a frame 3840 or more wide, or 2160 or more high, is sent without it.
    static bool allowsLowLatency(QSize const& frameSize);

signals:
    void videoCategoriesRequestComplete(bool success);

protected:
    // With a token held there is nothing to sign in to: finished() comes from the next turn of the event loop,
    // with no error and no new connection.
    void startLogin(IServiceHost* host) override;
    // Without a token no lookup can be made: finished() comes from the next turn of the event loop with
    // OtherError.
    void startRequestServerInfo(IServiceHost* host) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::network::web::service
