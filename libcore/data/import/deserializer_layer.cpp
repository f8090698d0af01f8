// Layers and their playlists. Reading changes nothing of this machine: what a package says about the machine's
// state (an IP camera's settings, a camera's hub crop) goes into the source's record for the import to apply.

#include "libcore/data/import/deserializer_p.h"
#include "libcore/data/tags.h"
#include "libcore/im/contact.h"
#include "libcore/misc/colors.h"
#include "libcore/misc/window/window_info.h"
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
#include "libcore/video/source/info/video_call_info.h"
#include "libcore/video/source/info/youtube_info.h"

#include <algorithm>
#include <memory>

namespace core::data {

namespace {

using namespace core::data::tags;
using namespace reading;
namespace source = core::video::source::info;

// The pointer is typed to the base class so that jsonToSource can hold whichever kind it builds in
// one variable; a caller that needs the concrete class casts back, as the CustomArea case does.
template <typename Descriptor, typename... Args> QSharedPointer<source::Info> make(Args&&... args)
{
    // Deleted at once when the last record lets it go: the template scan reads on a thread without an event loop.
    return QSharedPointer<source::Info>(new Descriptor(std::forward<Args>(args)...));
}

// A table name first; the writer stores any other colour as "#rrggbb", which is read as that colour.
QColor blankColor(QString const& name)
{
    // The table comes first, so a name it knows never reaches the hex check below.
    QColor const named = core::misc::colorByName(name);
    if (named.isValid())
        return named;
    auto const hexDigit = [](QChar c) { return c.isDigit() || (c.toLower() >= 'a' && c.toLower() <= 'f'); };
    // The size test must stand first, since it keeps name[0] from being read on an empty string.
    // "#ff8000" passes and gives red 255, green 128, blue 0; "#fff" has four characters and falls
    // through to the invalid colour, though QColor itself would take it.
    if (name.size() == 7 && name[0] == '#' && std::all_of(name.begin() + 1, name.end(), hexDigit))
        return QColor(name);
    return QColor();
}

// The four numbers lie beside "config" in the source object, not inside it. Members left out read
// as 0, so a source without a crop gives a 0 by 0 rectangle; ipCamera replaces such a rectangle,
// while jsonToSource hands it on as read.
QRectF croppedRect(Json::Value const& sourceObject)
{
    return QRectF(real(sourceObject, kCroppedX, 0.0), real(sourceObject, kCroppedY, 0.0),
                  real(sourceObject, kCroppedWidth, 0.0), real(sourceObject, kCroppedHeight, 0.0));
}

// Needs both values because the connection settings come from config and the crop from the source
// object around it. The result is only a record: applyMachineState later adds it to the settings,
// and only if no camera of that name is stored there.
core::settings::IPCameraDescriptor ipCamera(Json::Value const& sourceObject, Json::Value const& config)
{
    core::settings::IPCameraDescriptor camera;
    camera.name = text(config, kName);
    camera.url = text(config, kUrl);
    camera.timeBufferMs = integer(config, kBuffer, 0);
    camera.login = text(config, kLogin);
    // Packages no longer carry it; older ones do.
    camera.password = text(config, kPassword);
    camera.authorization = boolean(config, kAuthorization, false);
    camera.streamUsingTCP = boolean(config, kTcp, false);
    QRectF const crop = croppedRect(sourceObject);
    // Only the size decides. A crop of width 0.5 and height 0 becomes the unit rectangle, while x
    // 0.1, y 0.2, width 0.5, height 0.5 is kept as it is. A negative width or height falls back
    // too.
    camera.croppedRect = crop.width() > 0 && crop.height() > 0 ? crop : QRectF(0, 0, 1, 1);
    return camera;
}

// The source of one element of "sources", or an empty record's info when the kind cannot be rebuilt here.
core::info::SourceInfo jsonToSource(Json::Value const& sourceObject)
{
    core::info::SourceInfo result;
    // A source without "config" gives a null value here, and reads on null return their defaults,
    // so the cases below need no check of their own. A config that is neither null nor an object
    // throws on the first read.
    Json::Value const& config = plain(sourceObject, kConfig);
    source::Type const type = nameToSourceType(word(sourceObject, kType));
    result.archived = boolean(config, kIsArchived, false);

    // Stays null unless a case below builds a descriptor; that null is how the caller learns that
    // the source could not be rebuilt.
    QSharedPointer<source::Info> info;
    bool croppedAtHub = false;
    switch (type) {
    case source::Type::Blank:
        info = make<source::BlankInfo>(blankColor(text(config, kColor)));
        break;
    case source::Type::Camera:
        info = make<source::CameraInfo>(text(config, kName));
        // Only this case can set the flag, so for the other kinds the crop read further down goes
        // to the descriptor itself.
        croppedAtHub = boolean(config, kCroppedAtHub, false);
        break;
    case source::Type::Image:
        info = make<source::ImageInfo>(text(config, kPath));
        break;
    case source::Type::Movie:
        info = make<source::MovieInfo>(text(config, kPath));
        break;
    case source::Type::FullScreen:
        info = make<source::FullScreenInfo>();
        break;
    case source::Type::Screen:
        info = make<source::ScreenInfo>(text(config, kMonitor));
        break;
    case source::Type::CustomArea: {
        auto area = make<source::CustomAreaInfo>();
        // The cast holds because make built this very class one line earlier. Each number left out
        // becomes -1, so an empty config gives a rectangle with negative width and height, which
        // Qt counts as not valid.
        static_cast<source::CustomAreaInfo*>(area.data())
            ->setArea(QRect(integer(config, kX, -1), integer(config, kY, -1), integer(config, kWidth, -1),
                            integer(config, kHeight, -1)));
        info = area;
        break;
    }
    case source::Type::CursorArea:
        info = make<source::CursorAreaInfo>();
        break;
    case source::Type::Application: {
        QString const name = text(config, kName);
        // A window is found again by its caption among those open now, and the first match wins.
        // The inner break leaves only this loop. With no match info stays null, and the layer
        // comes in without this source.
        for (core::misc::window::WindowInfo const& window : core::misc::window::enumerate())
            if (window.caption == name) {
                info = make<source::ApplicationInfo>(window.number, false);
                break;
            }
        break;
    }
    case source::Type::IpCamera:
        // Must be filled before the next line, which reads the camera's name back through the
        // record. Setting it is also what makes applyMachineState look at the camera settings for
        // this source.
        result.ipCamera = ipCamera(sourceObject, config);
        info = make<source::IPCameraInfo>(result.ipCamera->name);
        break;
    case source::Type::Youtube: {
        QString const url = text(config, kUrl);
        int const quality = integer(config, kQuality, 2);
        info = make<source::YoutubeInfo>(url, text(config, kName), source::YoutubeInfo::Quality(quality));
        break;
    }
    case source::Type::PocketStage: {
        QString const name = text(config, kName);
        QString const guid = text(config, kGuid);
        info = make<source::PocketStageInfo>(name, guid, integer(config, kApi, 0));
        break;
    }
    case source::Type::VideoCall:
        // No messaging core answers for contacts here: the descriptor keeps a contact that carries only the id,
        // which the import matches against the contact list it then has.
        info = make<source::VideoCallInfo>(std::make_shared<core::im::Contact>(integer(config, kId, 0), QString()));
        break;
    case source::Type::NDI:
        info = make<source::NDISourceInfo>(text(config, kSource));
        break;
    case source::Type::Presentation:
        info = make<source::PresentationInfo>(text(config, kPath));
        break;
    case source::Type::Pdf:
        info = make<source::PdfInfo>(text(config, kPath));
        break;
    // Kinds without a case above leave info null and are dropped like an application whose window
    // is not open.
    default:
        break;
    }
    // Guards the calls on info below. The record returned here still carries the archived flag,
    // but jsonToLayer goes by info alone.
    if (!info)
        return result;

    // cropInfo() is used only after this check. A crop marked as made at the hub goes into the
    // record and leaves the descriptor's own crop untouched; applyMachineState passes it to the
    // camera explorer under the camera's name, so it is not bound to this one layer.
    if (info->hasCropInfo()) {
        QRectF const crop = croppedRect(sourceObject);
        if (croppedAtHub)
            result.hubCrop = crop;
        else
            info->cropInfo()->setCroppedRect(crop);
    }
    result.info = info;
    return result;
}

// The package and the filter use different words: tolerance becomes the width, left softness the
// lower falloff and right softness the upper one. A null object gives a filter of four zeros.
core::video::chromakey::hsl::Filter jsonToFilter(Json::Value const& object)
{
    core::video::chromakey::hsl::Filter filter;
    filter.center = real(object, kCenter, 0.0);
    filter.width = real(object, kTolerance, 0.0);
    filter.lowerFalloff = real(object, kLeftSoftness, 0.0);
    filter.upperFalloff = real(object, kRightSoftness, 0.0);
    return filter;
}

// Fills mode and blur first, then the algorithm if the package has a usable one. With a null
// algorithm, configureChromakey still applies the first two and leaves the layer's algorithm and
// its settings alone.
core::info::ChromakeyInfo jsonToChromakey(Json::Value const& object)
{
    core::info::ChromakeyInfo chromakey;
    chromakey.setupMode = stringToChromakeySetupMode(word(object, kSetupMode));
    // The record keeps it unsigned: a negative radius would wrap to an enormous blur.
    chromakey.blurRadius = unsigned(std::max(0, integer(object, kBlurRadius, 0)));
    // Null stands in for a missing algorithm, so the name below reads as empty and the function
    // returns early.
    Json::Value const algorithm = object.get(kAlgorithm, Json::Value());
    std::string const name = word(algorithm, kName);
    if (name.empty())
        return chromakey;
    // A name without settings counts as no algorithm at all; otherwise the layer's settings would
    // be overwritten with zeros.
    Json::Value const settings = algorithm.get(kSettings, Json::Value());
    if (settings.isNull())
        return chromakey;
    // Only the ellipsoid type is tested for: a name that maps to anything else is read as HSL
    // settings.
    if (stringToChromakeyAlgorithmType(name) == core::video::chromakey::AlgorithmType::yuv_ellipsoid) {
        // These references point into settings, the local copy above, which must outlive them. A
        // missing level gives null and the next read on null gives null again, so an absent
        // "center" ends as 0 for all three centre values instead of an error.
        Json::Value const& description = plain(settings, kEllipsoidDescription);
        Json::Value const& center = plain(description, kCenter);
        Json::Value const& size = plain(description, kSize);
        core::video::chromakey::yuv_ellipsoid::EllipsoidDesc desc;
        desc.yCenter = plain(center, kY).asInt();
        desc.uCenter = plain(center, kU).asInt();
        desc.vCenter = plain(center, kV).asInt();
        desc.yRadius = plain(size, kY).asInt();
        desc.uRadius = plain(size, kU).asInt();
        desc.vRadius = plain(size, kV).asInt();
        auto yuv = std::make_shared<core::info::chromakey::YUVEllipsoid>();
        yuv->setKeyEllipsoid(desc);
        yuv->setSpillReduction(real(settings, kSpillReduction, 0.0));
        yuv->setSoftness(real(settings, kSoftness, 0.0));
        // Stored as the common base; configureChromakey asks its type and casts back before it
        // copies the values.
        chromakey.algorithm = yuv;
    } else {
        auto hsl = std::make_shared<core::info::chromakey::HSL>();
        hsl->setSpillReductionEnabled(plain(settings, kSpillReductionEnabled).asBool());
        hsl->setHue(jsonToFilter(plain(settings, kHueFilter)));
        hsl->setSaturation(jsonToFilter(plain(settings, kSaturationFilter)));
        hsl->setLuminance(jsonToFilter(plain(settings, kLuminanceFilter)));
        chromakey.algorithm = hsl;
    }
    return chromakey;
}

} // namespace

// Builds one layer record from top to bottom. Sections left out fall back to the defaults given
// here, but a single value of the wrong kind throws and the whole layer is lost to the caller, not
// just that value.
core::info::LayerInfo jsonToLayer(Json::Value const& layer)
{
    core::info::LayerInfo info;
    info.pipNumber = integer(layer, kPipNumber, -1);
    info.geometry =
        QRectF(real(layer, kX, 0.0), real(layer, kY, 0.0), real(layer, kWidth, 0.0), real(layer, kHeight, 0.0));
    info.cornerRadius = single(layer, kCornerRadius, 0.0f);
    info.opacity = integer(layer, kOpacity, 0);
    info.locked = boolean(layer, kLocked, false);
    info.muted = boolean(layer, kMuted, false);

    // Without a "transform" the converters get an empty word, both flips are false and scale and
    // position are 0.
    Json::Value const& transform = plain(layer, kTransform);
    core::video::LayerTransform t;
    t.rotation = stringToRotation(word(transform, kRotation));
    t.flipVertical = boolean(transform, kFlipVertical, false);
    t.flipHorizontal = boolean(transform, kFlipHorizontal, false);
    t.scale = single(transform, kScale, 0.0f);
    t.scaleBehavior = stringToScale(word(transform, kScaleBehavior));
    t.position = QPointF(real(transform, kX, 0.0), real(transform, kY, 0.0));
    info.transform = t;

    Json::Value const& palette = plain(layer, kPalette);
    core::video::Palette p;
    p.grayscale = boolean(palette, kGrayscale, false);
    p.contrast = integer(palette, kContrast, 0);
    p.brightness = integer(palette, kBrightness, 0);
    p.saturation = integer(palette, kSaturation, 0);
    p.redIntensity = integer(palette, kRedIntensity, 0);
    p.greenIntensity = integer(palette, kGreenIntensity, 0);
    p.blueIntensity = integer(palette, kBlueIntensity, 0);
    // Must follow the last assignment to p: makeValid takes the palette as a whole, and a number
    // set after it would enter the record unchecked.
    info.palette = core::video::makeValid(p);

    info.chromakey = jsonToChromakey(plain(layer, kChromakey));

    Json::Value const& background = plain(layer, kVirtualBackground);
    info.virtualBackground.enabled = boolean(background, kEnabled, false);
    // This is the path as the package states it. configureVirtualBackground looks for it on disk
    // and, when it is missing, tries the packed file instead.
    info.virtualBackground.backgroundFilePath = text(background, kBackgroundFilePath);
    info.virtualBackground.mode = stringToVirtualBackgroundMode(word(background, kMode));
    info.virtualBackground.archived = boolean(background, kIsArchived, false);
    // The one flag in this section that is true when left out.
    info.virtualBackground.backgroundImageBlurred = boolean(background, kIsBackgroundImageBlurred, true);

    Json::Value const& matting = plain(layer, kPortraitMatting);
    info.portraitMatting.alphaDilation = integer(matting, kAlphaDilation, 0);
    info.portraitMatting.blurPower = integer(matting, kBlurPower, 0);
    info.portraitMatting.modelType = stringToPortraitMattingModelType(word(matting, kModelType));

    Json::Value const& player = plain(layer, kPlayer);
    info.player.loopingMode = stringToLoopingMode(word(player, kLoopingMode));
    // Left out, the volume is 1.0 and not 0, so a package without it does not silence the layer.
    info.player.volume = single(player, kVolume, 1.0f);
    Json::Value const& transition = plain(player, kTransition);
    // Milliseconds here but seconds for the playlist two statements down: a stored 750 lasts 0.75
    // s, while a stored common duration of 30 lasts half a minute.
    info.player.transition.duration = std::chrono::milliseconds(integer(transition, kDuration, 500));
    info.player.transition.type = stringToTransitionType(word(transition, kType));
    info.player.playlist.commonDuration = std::chrono::seconds(integer(plain(player, kPlaylist), kCommonDuration, 30));

    // Sources that could not be rebuilt are left out, because configureLayer puts each record's
    // info into the playlist without testing it for null. The others keep their order and close
    // up: of three sources whose second names a closed window, the third becomes the second.
    forEachElement(plain(layer, kSources), [&](Json::Value const& element) {
        core::info::SourceInfo source = jsonToSource(element);
        if (source.info)
            info.sources.push_back(std::move(source));
    });
    return info;
}

} // namespace core::data
