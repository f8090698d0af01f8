#include "libcore/media/ip_camera/stream.h"

namespace core::media::ip_camera {

char const* errorLogName(Error error)
{
    switch (error) {
    case Error::InvalidUrl:
        return "InvalidUrl";
    case Error::Unauthorized:
        return "Unauthorized";
    case Error::InvalidSdpDesc:
        return "InvalidSdpDesc";
    case Error::NoSupportedCodecs:
        return "NoSupportedCodecs";
    case Error::FailedToStartPlaying:
        return "FailedToStartPlaying";
    case Error::Unknown:
        break;
    }
    return "Unknown";
}

StreamType streamTypeFromUrl(QString const& url)
{
    if (url.startsWith(QLatin1String("http://"), Qt::CaseSensitive))
        return StreamType::Http;
    if (url.startsWith(QLatin1String("rtsp://"), Qt::CaseSensitive))
        return StreamType::Rtsp;
    return StreamType::Invalid;
}

} // namespace core::media::ip_camera
