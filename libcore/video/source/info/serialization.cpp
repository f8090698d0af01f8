#include "libcore/video/source/info/serialization.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/info/youtube_info.h"

#include <QDataStream>
#include <QIODevice>
#include <QTextStream>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace core::video::source::info {
namespace {

char const* const kUnsupportedType = "Type does not yet support.";

// The body keeps a window in a qint32 (after a zero marker that tells the current head from the older one). It
// holds the identifier's 32 bits and is read back without sign extension, so every identifier below 2^32 comes
// back as it was (X11 resource identifiers use 29 bits); a larger one is refused rather than cut.
constexpr std::uint64_t kLargestStoredWindow = std::numeric_limits<std::uint32_t>::max();

void checkDevice(QDataStream const& stream, QIODevice::OpenModeFlag mode)
{
    if (stream.device() == nullptr)
        throw std::runtime_error("Invalid io device.");
    if (mode == QIODevice::WriteOnly && !stream.device()->isWritable())
        throw std::runtime_error("Data stream must be writable.");
    if (mode == QIODevice::ReadOnly && !stream.device()->isReadable())
        throw std::runtime_error("Data stream must be readable.");
}

bool hasBody(Type type)
{
    switch (type) {
    case Type::Blank:
    case Type::Camera:
    case Type::Image:
    case Type::Movie:
    case Type::FullScreen:
    case Type::Screen:
    case Type::CustomArea:
    case Type::CursorArea:
    case Type::Application:
    case Type::IpCamera:
    case Type::Youtube:
    case Type::PocketStage:
    case Type::VideoCall:
    case Type::NDI:
    case Type::Presentation:
    case Type::Pdf:
        return true;
    default:
        return false;
    }
}

void writeHead(QDataStream& stream, Info const& info)
{
    switch (info.type()) {
    case Type::Blank:
        stream << static_cast<BlankInfo const&>(info).color();
        break;
    case Type::Image:
        stream << static_cast<ImageInfo const&>(info).file();
        break;
    case Type::Movie:
        stream << static_cast<MovieInfo const&>(info).file();
        break;
    case Type::CustomArea:
        stream << static_cast<CustomAreaInfo const&>(info).area();
        break;
    case Type::Application: {
        auto const& application = static_cast<ApplicationInfo const&>(info);
        stream << qint32(0) << qint32(quint32(application.window())) << application.isCapturedByArea();
        break;
    }
    case Type::Youtube: {
        auto const& youtube = static_cast<YoutubeInfo const&>(info);
        stream << youtube.url() << qint32(youtube.quality());
        break;
    }
    case Type::PocketStage:
        stream << static_cast<PocketStageInfo const&>(info).guid();
        break;
    case Type::NDI:
        stream << static_cast<NDISourceInfo const&>(info).ndiSourceName();
        break;
    case Type::Presentation:
        stream << static_cast<PresentationInfo const&>(info).path();
        break;
    case Type::Pdf:
        stream << static_cast<PdfInfo const&>(info).path();
        break;
    default:
        break;
    }
}

// Fails the read as QDataStream does for data it cannot take.
void markCorrupt(QDataStream& stream)
{
    stream.setStatus(QDataStream::ReadCorruptData);
}

QColor readColor(QDataStream& stream)
{
    // QDataStream takes any colour model number, and a QColor holding one it does not know has no model at all
    // (even asking for it is undefined): the number, the colour's first byte, is looked at before it is read.
    bool known = true;
    if (QIODevice* const device = stream.device(); device && stream.version() >= QDataStream::Qt_4_0) {
        QByteArray const first = device->peek(1);
        int const spec = first.size() == 1 ? int(qint8(first[0])) : int(QColor::Invalid);
        known = spec >= int(QColor::Invalid) && spec <= int(QColor::ExtendedRgb);
    }
    QColor color;
    stream >> color;
    if (!known) {
        markCorrupt(stream);
        return QColor();
    }
    return color;
}

QString readString(QDataStream& stream)
{
    QString text;
    stream >> text;
    return text;
}

// Builds the descriptor from its head; the caller checks the stream before using it.
std::unique_ptr<Info> readHead(QDataStream& stream, Type type)
{
    switch (type) {
    case Type::Blank: {
        QColor const color = readColor(stream);
        VZ_LOG(P7::Debug, vz::log::Channel::Playlist) << "Blank colour read: " << color.name(QColor::HexArgb);
        return std::make_unique<BlankInfo>(color);
    }
    case Type::Camera:
        return std::make_unique<CameraInfo>(QString());
    case Type::Image:
        return std::make_unique<ImageInfo>(readString(stream));
    case Type::Movie:
        return std::make_unique<MovieInfo>(readString(stream));
    case Type::FullScreen:
        return std::make_unique<FullScreenInfo>();
    case Type::Screen:
        return std::make_unique<ScreenInfo>(QString());
    case Type::CustomArea: {
        QRect area;
        stream >> area;
        auto info = std::make_unique<CustomAreaInfo>();
        info->setArea(area);
        return info;
    }
    case Type::CursorArea:
        return std::make_unique<CursorAreaInfo>();
    case Type::Application: {
        qint32 first = 0;
        stream >> first;
        qint32 window = first;
        bool capturedByArea = false;
        // The older head holds the window alone, which is never 0.
        if (first == 0)
            stream >> window >> capturedByArea;
        return std::make_unique<ApplicationInfo>(std::uint64_t(quint32(window)), capturedByArea);
    }
    case Type::IpCamera:
        return std::make_unique<IPCameraInfo>(QString());
    case Type::Youtube: {
        QString const url = readString(stream);
        qint32 quality = 0;
        stream >> quality;
        return std::make_unique<YoutubeInfo>(url, QString(), YoutubeInfo::Quality(quality));
    }
    case Type::PocketStage:
        return std::make_unique<PocketStageInfo>(QString(), readString(stream), 0);
    case Type::NDI:
        return std::make_unique<NDISourceInfo>(readString(stream));
    case Type::Presentation:
        return std::make_unique<PresentationInfo>(readString(stream));
    case Type::Pdf:
        return std::make_unique<PdfInfo>(readString(stream));
    default:
        throw std::runtime_error(kUnsupportedType);
    }
}

void checkRead(QDataStream const& stream)
{
    switch (stream.status()) {
    case QDataStream::Ok:
        return;
    case QDataStream::ReadPastEnd:
        throw std::runtime_error("Data stream ends inside the body.");
    default:
        throw std::runtime_error("Data stream holds a damaged body.");
    }
}

} // namespace

void serialize(QDataStream& stream, Info const* info)
{
    checkDevice(stream, QIODevice::WriteOnly);
    if (info == nullptr)
        throw std::runtime_error("No descriptor to write.");
    if (!hasBody(info->type()))
        throw std::runtime_error(kUnsupportedType);
    if (info->type() == Type::Application && static_cast<ApplicationInfo const*>(info)->window() > kLargestStoredWindow)
        throw std::runtime_error("Window identifier does not fit the stream.");

    writeHead(stream, *info);
    if (info->canChangeDuration())
        stream << qint64(static_cast<DurationInfo const*>(info)->duration().count());
    stream << info->name();
    if (info->type() == Type::PocketStage)
        stream << qint32(static_cast<PocketStageInfo const*>(info)->apiVersion());
    if (CropInfo const* const crop = info->cropInfo()) {
        bool const enabled = crop->cropEnabled();
        stream << enabled;
        if (enabled)
            stream << crop->croppedRect();
    }
}

Info* deserialize(QDataStream& stream, Type type, VersionStream version)
{
    Q_UNUSED(version);
    checkDevice(stream, QIODevice::ReadOnly);
    if (type == Type::None)
        return nullptr;
    if (!hasBody(type) || type == Type::VideoCall)
        throw std::runtime_error(kUnsupportedType);
    // A failed stream goes on reading without saying so; what came of it could not be told from a short body.
    if (stream.status() != QDataStream::Ok)
        throw std::runtime_error("Data stream has already failed.");

    std::unique_ptr<Info> info = readHead(stream, type);
    checkRead(stream);

    if (info->canChangeDuration()) {
        qint64 seconds = 0;
        stream >> seconds;
        checkRead(stream);
        static_cast<DurationInfo*>(info.get())->setDuration(std::chrono::seconds(seconds));
    }
    QString const name = readString(stream);
    checkRead(stream);
    if (type == Type::Screen)
        static_cast<ScreenInfo*>(info.get())->setMonitor(name);
    else
        info->setName(name);

    if (type == Type::PocketStage && !stream.atEnd()) {
        qint32 apiVersion = 0;
        stream >> apiVersion;
        checkRead(stream);
        static_cast<PocketStageInfo*>(info.get())->setApiVersion(apiVersion);
    }
    if (CropInfo* const crop = info->cropInfo(); crop != nullptr && !stream.atEnd()) {
        bool enabled = false;
        stream >> enabled;
        if (enabled) {
            QRectF rect;
            stream >> rect;
            checkRead(stream);
            if (isCropInsideFrame(rect))
                crop->setCroppedRect(rect);
        }
        checkRead(stream);
    }
    return info.release();
}

} // namespace core::video::source::info
