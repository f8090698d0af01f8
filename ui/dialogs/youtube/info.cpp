#include "ui/dialogs/youtube/info.h"

#include "libcore/misc/youtube_stream_config.h"
#include "libcore/network/http.h"

#include <QBuffer>
#include <QImageReader>

#include <stdexcept>

namespace ui::dialogs::youtube {

namespace {

// A thumbnail of the video service is a JPEG of some hundred KiB at 1280 x 720 at most. The limits keep a broken
// or hostile answer from making the program hold, or decode, far more than that.
constexpr std::size_t kMaxThumbnailBytes = std::size_t(8) << 20;
constexpr int kMaxThumbnailSide = 8192;
constexpr qint64 kMaxThumbnailPixels = qint64(16) << 20;

class CancelFlag : public core::network::ICurlProgressCallback
{
public:
    explicit CancelFlag(std::atomic<bool> const* flag) : m_flag(flag) {}
    void reportProgress(float, float) override {}
    bool isCanceled() const override { return m_flag && m_flag->load(); }

private:
    std::atomic<bool> const* const m_flag;
};

QImage downloadThumbnail(QString const& address, std::atomic<bool> const* cancelled)
{
    CancelFlag progress(cancelled);
    auto const response = core::network::http::get(address.toStdString(), &progress, kMaxThumbnailBytes);
    if (!response || !response->isOk())
        throw std::runtime_error("Connection error");

    std::vector<char> const& body = response->body();
    QByteArray bytes = QByteArray::fromRawData(body.data(), int(body.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header tells the size before any pixel is decoded: a small file can still claim an enormous picture.
    QSize const size = reader.size();
    if (!size.isValid() || size.width() > kMaxThumbnailSide || size.height() > kMaxThumbnailSide ||
        qint64(size.width()) * size.height() > kMaxThumbnailPixels)
        throw std::runtime_error("Thumbnail of no usable size");
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw std::runtime_error("Thumbnail cannot be decoded");
    return image;
}

} // namespace

Info Info::generateYoutubeInfo(QString const& url)
{
    return generateYoutubeInfo(url, nullptr);
}

Info Info::generateYoutubeInfo(QString const& url, std::atomic<bool> const* cancelled)
{
    Info info;
    info.quality = Quality::High;
    info.url = url;
    try {
        core::misc::YoutubeStreamConfig const config = core::misc::generateYoutubeStreamConfigByUrl(url, cancelled);
        QImage const thumbnail = downloadThumbnail(config.thumbnailUrl, cancelled);
        Info found = info;
        // The resolver says -1 for a length it does not know: that is no length, as 0 is.
        found.duration = config.duration > 0 ? config.duration : 0;
        found.title = config.title;
        found.description = config.description;
        found.thumbnail = thumbnail;
        return found;
    } catch (...) {
        // Whatever went wrong, the address alone comes back, and the dialog shows its error page.
    }
    return info;
}

bool Info::isValid() const
{
    return !thumbnail.isNull() && !title.isEmpty() && !url.isEmpty() && duration != 0;
}

} // namespace ui::dialogs::youtube
