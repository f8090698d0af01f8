#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace ui::dialogs::effects {

// The bounds of what the store window fetches.
struct StoreLimits
{
    // Permanent redirects (301) followed for one download, each within the store's origin.
    int maxRedirects = 5;
    // A body that grows beyond this is dropped as it arrives; the catalogue takes no larger package.
    qint64 maxBodyBytes = qint64(256) << 20;
    // A download that receives nothing for this long, or that has not ended after the whole time, is dropped.
    int stallTimeoutMs = 30000;
    int totalTimeoutMs = 10 * 60 * 1000;
    // A store page that has not loaded after this long counts as failed.
    int pageLoadTimeoutMs = 30000;
};

// One download of an effect package from a link of the store page. Only addresses on the store's origin are asked
// for; a 301 answer is followed to its target when that lies on the origin too, up to the limit; any other answer's
// body is the package. Ends once with `ended`: `delivered` true with the body, false when the download was refused,
// failed on the network, grew too large or took too long (the body is then empty). Deletes itself after that.
class StoreDownload : public QObject
{
    Q_OBJECT

public:
    StoreDownload(QNetworkAccessManager* network, QUrl const& link, QUrl const& origin, StoreLimits const& limits,
                  QObject* parent = nullptr);
    ~StoreDownload() override;

    // Asks for the link; a link off the origin ends at once (queued, so that `ended` follows this call).
    void start();

    // The index the link carried, whatever address a redirect led to.
    std::optional<int> index() const { return m_index; }
    int redirectsFollowed() const { return m_redirects; }

signals:
    void ended(QByteArray const& body, bool delivered);

private:
    void ask(QUrl const& url);
    void onReadyRead();
    void onFinished();
    void fail(char const* why);
    void finish(QByteArray const& body, bool delivered);
    void dropReply();

    QNetworkAccessManager* m_network;
    QUrl const m_link;
    QUrl const m_origin;
    StoreLimits const m_limits;
    std::optional<int> const m_index;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_body;
    QTimer m_deadline;
    int m_redirects = 0;
    bool m_ended = false;
};

} // namespace ui::dialogs::effects
