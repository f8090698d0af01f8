#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace core::media::rtmp {
class ServerInfo;
}

namespace core::settings {

class Encoder;

namespace rtmp {
class Facebook;
class Twitch;
class Youtube;
} // namespace rtmp

// What broadcasting keeps between runs: the user's custom RTMP servers, the access tokens of the streaming
// services, the per-service stream settings, the encoder settings of broadcasts, and a lock that keeps the
// server list as it is while a broadcast runs.
class Rtmp : public QObject
{
    Q_OBJECT

public:
    Rtmp();
    ~Rtmp() override;

    // Video bit-rate limits handed to the encoder, in kilobits per second.
    static unsigned int defaultVideoBitrate();
    static unsigned int defaultMaxVideoBitrate();
    static unsigned int minValueVideoBitrate();
    static unsigned int maxValueVideoBitrate();
    // How many seconds of samples the broadcast queue may hold.
    static unsigned int defaultSamplesQueueLengthS();

    QList<core::media::rtmp::ServerInfo> servers() const;
    // Throws std::runtime_error while the group is locked: callers ask isLock() first. A list that cannot be
    // stored is not taken: the old one stays, in the store and here, and nothing is signalled.
    void setServers(QList<core::media::rtmp::ServerInfo> const& servers);

    // Read from the store on every call, so a token written on any path is seen at once.
    QString facebookToken() const;
    QString youtubeToken() const;
    QString twitchToken() const;
    // Written every time, also when the token is the one stored; signalled once it is stored.
    void setFacebookToken(QString const& token);
    void setYoutubeToken(QString const& token);
    void setTwitchToken(QString const& token);

    void lock();
    void unlock();
    bool isLock() const;

    Encoder* getEncoderSettings() const;
    rtmp::Facebook* getFacebookSettings();
    rtmp::Youtube* getYoutubeSettings();
    rtmp::Twitch* getTwitchSettings();

signals:
    void listServerInfoChanged();
    void locked();
    void unlocked();
    void facebookTokenChanged();
    void youtubeTokenChanged();
    void twitchTokenChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings
