/*
 * Builds what clients read about a source: the protocol's name of its kind and a "config" JSON
 * object with its details. Both start from the descriptor's type; for details the base class
 * lacks, sourceConfig casts the descriptor down to its concrete class. Nothing is cached: camera
 * URLs come from the global settings and captions from the window at the moment of the call, so
 * two calls for one descriptor may give different objects.
 */
#include "libcore/api/json/source_names.h"

#include "libcore/misc/colors.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/source_type.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/youtube_info.h"

#include <QUrl>

#include <json/json.h>

namespace core::api::json {

namespace {

namespace info = core::video::source::info;

std::string utf8(QString const& text)
{
    return text.toStdString();
}

// Clients must never see camera credentials, and an address may carry them as user:password@.
std::string urlWithoutUserInfo(QString const& url)
{
    // A text that QUrl cannot parse gives an empty string instead of being passed on as it is,
    // because a user name and password could not be cut out of it reliably.
    QUrl const parsed(url);
    if (!parsed.isValid())
        return {};
    return utf8(parsed.toString(QUrl::RemoveUserInfo));
}

// The descriptor supplies only the name, and the URL is found by looking that name up among the
// configured cameras. The name is set first, so a client still gets it when there are no settings
// or no camera matches; "url" is then absent. If two cameras share a name, the first one wins.
Json::Value ipCameraConfig(info::Info const& descriptor)
{
    Json::Value config(Json::objectValue);
    config["name"] = utf8(descriptor.name());
    auto const* ipSettings = core::settings::globalSettings()->ipcamera();
    if (!ipSettings)
        return config;
    for (auto const& camera : ipSettings->cameras()) {
        if (camera.name == descriptor.name()) {
            config["url"] = urlWithoutUserInfo(camera.url);
            break;
        }
    }
    return config;
}

Json::Value areaConfig(char const* area)
{
    Json::Value config(Json::objectValue);
    config["area"] = area;
    return config;
}

} // namespace

std::string sourceTypeApiName(info::Type type)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new kind that has no name here.
    switch (type) {
    case info::Type::None:
        return "none";
    case info::Type::Blank:
        return "blank_image";
    case info::Type::Camera:
        return "webcam";
    // Both kinds also carry a "path" in their config, so a client handles pictures and films
    // alike.
    case info::Type::Image:
    case info::Type::Movie:
        return "mediafile";
    // Five kinds share this name; the "area" set in sourceConfig tells full screen, custom area,
    // cursor area and application apart.
    case info::Type::FullScreen:
    case info::Type::Screen:
    case info::Type::CustomArea:
    case info::Type::CursorArea:
    case info::Type::Application:
        return "desktop";
    case info::Type::Game:
        return "game";
    case info::Type::IpCamera:
        return "ipcam";
    case info::Type::Youtube:
        return "youtube";
    case info::Type::PocketStage:
        return "mobile";
    case info::Type::WebSource:
        return "web";
    case info::Type::RtmpSource:
        return "rtmp_server";
    case info::Type::VideoCall:
        return "video_call";
    case info::Type::NDI:
        return "ndi";
    case info::Type::Presentation:
        return "presentation";
    case info::Type::Pdf:
        return "pdf";
    }
    // Reached by a number that matches no case: the enum has a fixed underlying type, so it can
    // hold any 32-bit value.
    return {};
}

Json::Value sourceConfig(info::Info const& descriptor)
{
    switch (descriptor.type()) {
    case info::Type::Blank: {
        // The cast gives null when the object's class does not match its type; the answer is then
        // a null JSON value, not an empty object. The other casts below follow the same rule.
        auto const* blank = qobject_cast<info::BlankInfo const*>(&descriptor);
        if (!blank)
            return {};
        Json::Value config(Json::objectValue);
        config["color"] = utf8(core::misc::colorName(blank->color()));
        return config;
    }
    case info::Type::Camera:
    case info::Type::PocketStage: {
        Json::Value config(Json::objectValue);
        config["name"] = utf8(descriptor.name());
        return config;
    }
    case info::Type::Image: {
        auto const* image = qobject_cast<info::ImageInfo const*>(&descriptor);
        if (!image)
            return {};
        Json::Value config(Json::objectValue);
        config["path"] = utf8(image->file());
        return config;
    }
    case info::Type::Movie: {
        auto const* movie = qobject_cast<info::MovieInfo const*>(&descriptor);
        if (!movie)
            return {};
        Json::Value config(Json::objectValue);
        config["path"] = utf8(movie->file());
        return config;
    }
    case info::Type::FullScreen:
        return areaConfig("fullscreen");
    case info::Type::CustomArea:
        return areaConfig("custom_area");
    case info::Type::CursorArea:
        return areaConfig("cursor_area");
    case info::Type::Application: {
        auto const* application = qobject_cast<info::ApplicationInfo const*>(&descriptor);
        if (!application)
            return {};
        // Extends the area object, so an application has both "area" and "name".
        Json::Value config = areaConfig("application");
        config["name"] = utf8(core::misc::window::caption(application->window()));
        return config;
    }
    case info::Type::IpCamera:
        return ipCameraConfig(descriptor);
    case info::Type::Youtube: {
        auto const* youtube = qobject_cast<info::YoutubeInfo const*>(&descriptor);
        if (!youtube)
            return {};
        Json::Value config(Json::objectValue);
        config["url"] = utf8(youtube->url());
        return config;
    }
    default:
        return {};
    }
}

} // namespace core::api::json
