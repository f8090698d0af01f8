#include "libcore/api/commands/source_commands.h"

#include "libcore/api/lookups.h"
#include "libcore/api/results/general_result.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/ip_camera_descriptor.h"
#include "libcore/settings/settings.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/youtube_info.h"

#include <QDir>

#include <vector>

namespace core::api::commands {

namespace {

using InfoPtr = QSharedPointer<core::video::source::info::Info>;

QString text(char const* error)
{
    return QString::fromLatin1(error);
}

// The player and playlist of the addressed layer, once every check has passed.
struct Target
{
    core::video::player::Player* player = nullptr;
    QSharedPointer<core::video::player::PlayList> playlist;
};

Target findTarget(core::video::box::IBox* box, std::uint64_t pipNumber, QString& error)
{
    auto const layer = findVideoBoxLayer(box, pipNumber, error);
    if (!layer)
        return {};
    Target target;
    target.player = layer->player();
    target.playlist = target.player ? target.player->playlist() : nullptr;
    if (!target.playlist) {
        error = text(errors::kInternalError);
        return {};
    }
    return target;
}

// The layer's playlist is emptied only here, after every check, so a failed request never leaves a layer blank.
void show(Target const& target, InfoPtr const& info)
{
    std::vector<InfoPtr> const infos{info};
    target.playlist->clear();
    target.playlist->pushSources(infos);
    target.player->play();
}

// Runs the steps every source command shares around its own: the box, the descriptor the command makes (or its
// error), the layer, then whatever must happen just before the source is shown.
template <typename MakeInfo, typename BeforeShow>
QString putSource(core::Core* core, std::uint64_t index, std::uint64_t pipNumber, MakeInfo makeInfo,
                  BeforeShow beforeShow)
{
    QString error;
    core::video::box::IBox* const box = findVideoBox(core, index, error);
    if (!box)
        return error;
    InfoPtr const info = makeInfo(error);
    if (!error.isEmpty())
        return error;
    if (!info)
        return text(errors::kInternalError);
    Target const target = findTarget(box, pipNumber, error);
    if (!error.isEmpty())
        return error;
    beforeShow();
    show(target, info);
    return {};
}

template <typename MakeInfo>
QString putSource(core::Core* core, std::uint64_t index, std::uint64_t pipNumber, MakeInfo makeInfo)
{
    return putSource(core, index, pipNumber, makeInfo, [] {});
}

// Stores the camera the request names. A camera already stored keeps its buffering, transport and crop: the
// request only says where it is and how to sign in.
void storeIpCamera(QString const& name, QString const& url, QString const& login, QString const& password)
{
    core::settings::IPCamera* const group = core::settings::globalSettings()->ipcamera();
    QList<core::settings::IPCameraDescriptor> cameras = group->cameras();
    auto apply = [&](core::settings::IPCameraDescriptor& descriptor) {
        descriptor.name = name;
        descriptor.url = url;
        descriptor.authorization = !login.isEmpty();
        descriptor.login = descriptor.authorization ? login : QString();
        descriptor.password = descriptor.authorization ? password : QString();
    };
    for (auto& stored : cameras) {
        if (stored.name == name) {
            apply(stored);
            group->setCameras(cameras);
            return;
        }
    }
    core::settings::IPCameraDescriptor added;
    apply(added);
    cameras.append(added);
    group->setCameras(cameras);
}

} // namespace

SetMediafileSource::SetMediafileSource(std::uint64_t index, std::uint64_t pipNumber, QString const& path)
    : BaseCommand(CommandType::SetMediafileSource), m_index(index), m_pipNumber(pipNumber),
      m_path(QDir::toNativeSeparators(path))
{}

void SetWebcamSource::execute(core::Core* core)
{
    emitResult(putSource(core, m_index, m_pipNumber, [&](QString& error) -> InfoPtr {
        bool const present = core::media::camera::Explorer::isInitialized() &&
                             core::media::camera::Explorer::instance()->cameraNames().contains(m_webcamName);
        if (!present) {
            error = text(errors::kNoSuchCamera);
            return {};
        }
        return InfoPtr(new core::video::source::info::CameraInfo(m_webcamName));
    }));
}

void SetIpcamSource::execute(core::Core* core)
{
    emitResult(putSource(
        core, m_index, m_pipNumber,
        [&](QString&) -> InfoPtr { return InfoPtr(new core::video::source::info::IPCameraInfo(m_ipcamName)); },
        // The IP camera source finds its settings by the name, so they are stored before it is pushed.
        [&] { storeIpCamera(m_ipcamName, m_url, m_login, m_password); }));
}

void SetMediafileSource::execute(core::Core* core)
{
    emitResult(putSource(core, m_index, m_pipNumber, [&](QString& error) -> InfoPtr {
        if (core::misc::isImage(m_path))
            return InfoPtr(new core::video::source::info::ImageInfo(m_path));
        if (core::misc::isMovie(m_path))
            return InfoPtr(new core::video::source::info::MovieInfo(m_path));
        error = text(errors::kUnknownFormat);
        return {};
    }));
}

void SetFullscreenSource::execute(core::Core* core)
{
    emitResult(putSource(core, m_index, m_pipNumber,
                         [](QString&) { return InfoPtr(new core::video::source::info::FullScreenInfo()); }));
}

void SetCursorAreaSource::execute(core::Core* core)
{
    emitResult(putSource(core, m_index, m_pipNumber,
                         [](QString&) { return InfoPtr(new core::video::source::info::CursorAreaInfo()); }));
}

void SetApplicationSource::execute(core::Core* core)
{
    emitResult(putSource(core, m_index, m_pipNumber, [&](QString& error) -> InfoPtr {
        for (auto const& window : core::misc::window::enumerate()) {
            if (window.caption == m_applicationCaption)
                return InfoPtr(new core::video::source::info::ApplicationInfo(window.number, false));
        }
        error = text(errors::kNoSuchApplication);
        return {};
    }));
}

void SetYoutubeSource::execute(core::Core* core)
{
    // Widened with its sign, as the other commands keep their index.
    auto const index = static_cast<std::uint64_t>(static_cast<std::int64_t>(m_index));
    emitResult(putSource(core, index, m_pipNumber, [&](QString&) {
        using core::video::source::info::YoutubeInfo;
        return InfoPtr(new YoutubeInfo(m_url, QStringLiteral("youtube"), static_cast<YoutubeInfo::Quality>(2)));
    }));
}

void SetBlankImageSource::execute(core::Core* core)
{
    emitResult(putSource(core, m_index, m_pipNumber,
                         [&](QString&) { return InfoPtr(new core::video::source::info::BlankInfo(m_color)); }));
}

} // namespace core::api::commands
