/*
 * Turns a descriptor into a new source in one step and keeps no state between calls. The
 * descriptor's type selects a pair of source class and descriptor class, and makeKind checks the
 * descriptor against that pair before it constructs the source. Whatever has no usable pair ends
 * as a None source with the requested id. The result may still be loading; FactoryQueue, which
 * calls create by default, polls its state afterwards.
 */
#include "libcore/video/source/factory.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/source/blank_source.h"
#include "libcore/video/source/camera_source.h"
#include "libcore/video/source/desktop_sources.h"
#include "libcore/video/source/image_source.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/info/video_call_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "libcore/video/source/ip_camera_source.h"
#include "libcore/video/source/movie_source.h"
#include "libcore/video/source/ndi_source.h"
#include "libcore/video/source/none_source.h"
#include "libcore/video/source/pdf_source.h"
#include "libcore/video/source/pocket_stage_source.h"
#include "libcore/video/source/presentation_source.h"
#include "libcore/video/source/video_call_source.h"
#include "libcore/video/source/youtube_source.h"

#include <QTextStream>

namespace core::video::source {
namespace {

// The descriptor's type decides its class, so the conversion cannot fail for a descriptor of this tree; a
// descriptor whose class does not match its type is refused rather than read as the wrong class.
template <typename Kind, typename KindInfo>
QSharedPointer<Source> makeKind(ICore* core, QSharedPointer<info::Info> const& info, int id)
{
    // The cast shares ownership with info and gives null on a mismatch. A plain DurationInfo made
    // with Type::Blank, for example, is refused here because it is no BlankInfo.
    QSharedPointer<KindInfo> const own = info.dynamicCast<KindInfo>();
    if (!own) {
        VZ_LOG(P7::Error, vz::log::Channel::Playlist)
            << "The descriptor \"" << info->name() << "\" of the kind \"" << info->typeName()
            << "\" is not of its kind's class; \"none\" is shown instead";
        // The refused descriptor is not passed on, but the id is, so the caller can still match
        // the answer to its request. As the pointer is not null, FactoryQueue does not replace it
        // with Unavailable.
        return QSharedPointer<Source>(new None(core, id));
    }
    // If the constructor throws, the language frees the memory and the exception leaves create;
    // FactoryQueue catches it and makes an Unavailable source.
    return QSharedPointer<Source>(new Kind(core, own, id));
}

} // namespace

// Under FactoryQueue this runs inside a timer tick, so a slow constructor holds up that thread's
// event loop.
QSharedPointer<Source> create(ICore* core, QSharedPointer<info::Info> info, int id)
{
    // This has to come before the switch, which reads the type through the pointer.
    if (!info)
        return QSharedPointer<Source>(new None(core, id));

    using info::Type;
    // There is no default label, so a compiler that checks enum switches can point out a new
    // enumerator without a case. A label paired with another kind's classes would still compile,
    // but its descriptors would then fail the cast and show as None.
    switch (info->type()) {
    case Type::Pdf:
        return makeKind<Pdf, info::PdfInfo>(core, info, id);
    case Type::Blank:
        return makeKind<Blank, info::BlankInfo>(core, info, id);
    case Type::Image:
        return makeKind<Image, info::ImageInfo>(core, info, id);
    case Type::Presentation:
        return makeKind<Presentation, info::PresentationInfo>(core, info, id);
    case Type::FullScreen:
        return makeKind<FullScreen, info::FullScreenInfo>(core, info, id);
    case Type::Screen:
        return makeKind<Screen, info::ScreenInfo>(core, info, id);
    case Type::CustomArea:
        return makeKind<CustomArea, info::CustomAreaInfo>(core, info, id);
    case Type::CursorArea:
        return makeKind<CursorArea, info::CursorAreaInfo>(core, info, id);
    // The source is returned even if its window cannot be captured; its state() then says Failed.
    case Type::Application:
        return makeKind<Application, info::ApplicationInfo>(core, info, id);
    case Type::Camera:
        return makeKind<Camera, info::CameraInfo>(core, info, id);
    case Type::Movie:
        return makeKind<Movie, info::MovieInfo>(core, info, id);
    case Type::Youtube:
        return makeKind<Youtube, info::YoutubeInfo>(core, info, id);
    case Type::IpCamera:
        return makeKind<IPCamera, info::IPCameraInfo>(core, info, id);
    case Type::NDI:
        return makeKind<NDISource, info::NDISourceInfo>(core, info, id);
    // FactoryQueue exempts this kind and VideoCall from its loading timeout.
    case Type::PocketStage:
        return makeKind<PocketStage, info::PocketStageInfo>(core, info, id);
    case Type::VideoCall:
        return makeKind<VideoCall, info::VideoCallInfo>(core, info, id);
    // These types reach the shared return without a log entry, unlike a descriptor of the wrong
    // class.
    case Type::None:
    case Type::Game:
    case Type::WebSource:
    case Type::RtmpSource:
        break;
    }
    // None, the kinds that were never built, and values outside the enumeration.
    return QSharedPointer<Source>(new None(core, id));
}

} // namespace core::video::source
