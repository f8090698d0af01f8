#include "libcore/data/export/preset_serializer.h"

#include "libcore/data/placeholders.h"
#include "libcore/data/tags.h"
#include "libcore/im/contact.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/misc/colors.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/pip/pip.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/info/video_call_info.h"
#include "libcore/video/source/info/youtube_info.h"

#include <QRect>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <type_traits>

namespace core::data {

IRawDataSerializer::~IRawDataSerializer() = default;

namespace {

namespace tags = core::data::tags;
namespace src = core::video::source::info;

Json::Value text(QString const& value)
{
    return Json::Value(value.toUtf8().toStdString());
}

Json::Value color(QColor const& value)
{
    return text(value.name(QColor::HexArgb));
}

// Single-precision fields go out as the double nearest the float.
Json::Value single(float value)
{
    return Json::Value(static_cast<double>(value));
}

// Only members that hold a list are left out when empty.
void appendNonEmpty(Json::Value& object, std::string const& key, Json::Value const& list)
{
    if (!list.empty())
        object[key] = list;
}

Json::Value point(double x, double y)
{
    Json::Value value(Json::objectValue);
    value[tags::kX] = x;
    value[tags::kY] = y;
    return value;
}

void putRect(Json::Value& object, QRectF const& rect)
{
    object[tags::kX] = rect.x();
    object[tags::kY] = rect.y();
    object[tags::kWidth] = rect.width();
    object[tags::kHeight] = rect.height();
}

void putCrop(Json::Value& object, QRectF const& rect)
{
    object[tags::kCroppedX] = rect.x();
    object[tags::kCroppedY] = rect.y();
    object[tags::kCroppedWidth] = rect.width();
    object[tags::kCroppedHeight] = rect.height();
}

Json::Value effectStack(core::info::EffectsInfo const& stack)
{
    Json::Value value(Json::objectValue);
    value[tags::kIndex] = stack.index;
    Json::Value effects(Json::arrayValue);
    for (auto const& effect : stack.effects) {
        Json::Value entry(Json::objectValue);
        entry[tags::kHash] = text(effect.hash);
        entry[tags::kGroupHash] = text(effect.groupHash);
        entry[tags::kPath] = text(effect.path);
        entry[tags::kIsGroup] = effect.group;
        entry[tags::kIsHidden] = effect.hidden;
        putRect(entry, effect.rect);
        effects.append(entry);
    }
    appendNonEmpty(value, tags::kEffects, effects);
    return value;
}

Json::Value textObject(core::info::TextInfo const& info)
{
    Json::Value value(Json::objectValue);
    value[tags::kIndex] = info.index;
    value[tags::kText] = text(info.text);
    value[tags::kIsEnabled] = info.enabled;
    value[tags::kScrollingType] = tags::textScrollingTypeToString(info.scrollingType);
    value[tags::kScrollingSpeed] = single(info.scrollingSpeed);
    value[tags::kFont] = text(info.font.toString());
    value[tags::kFontScaleFactor] = info.fontScaleFactor.value_or(0);
    value[tags::kAlignment] = static_cast<int>(info.alignment);
    value[tags::kTextColor] = color(info.textColor);
    value[tags::kBackgroundColor] = color(info.backgroundColor);
    value[tags::kIsVisible] = info.visible;
    putRect(value, info.rect);
    return value;
}

template <typename Mode> Json::Value timeMode(Mode const& mode, QPointF const& position)
{
    Json::Value value(Json::objectValue);
    value[tags::kIsEnabled] = !mode.disabled;
    value[tags::kIsVisible] = mode.visible;
    value[tags::kScale] = single(mode.scale);
    value[tags::kSkin] = text(mode.skin);
    value[tags::kColor] = color(mode.color);
    value[tags::kX] = position.x();
    value[tags::kY] = position.y();
    return value;
}

Json::Value timeObject(core::info::TimeInfo const& info)
{
    Json::Value value(Json::objectValue);
    value[tags::kIndex] = info.index;

    Json::Value clock = timeMode(info.clock, info.clock.position);
    Json::Value format(Json::objectValue);
    format[tags::kTimePeriod] = tags::timePeriodToString(info.clock.format.period);
    format[tags::kTimeShowSeconds] = info.clock.format.showSeconds;
    format[tags::kTimeDateFormat] = tags::timeDateRoleToString(info.clock.format.dateRole);
    clock[tags::kClockFormat] = format;
    value[tags::kClock] = clock;

    Json::Value timer = timeMode(info.timer, info.timer.position);
    timer[tags::kSeconds] = info.timer.seconds;
    value[tags::kTimer] = timer;

    Json::Value stopwatch = timeMode(info.stopwatch, info.stopwatch.position);
    stopwatch[tags::kSeconds] = info.stopwatch.seconds;
    value[tags::kStopwatch] = stopwatch;
    return value;
}

Json::Value drawObject(core::info::DrawInfo const& info, IRawDataSerializer* serializer)
{
    Json::Value value(Json::objectValue);
    value[tags::kIndex] = info.index;
    value[tags::kDrawIsVisible] = info.visible;
    if (serializer)
        value[tags::kDrawPicture] = serializer->storeImage(info.picture);

    Json::Value blur(Json::objectValue);
    blur[tags::kBlurIsEnabled] = info.blurEnabled;
    blur[tags::kBlurIsVisible] = info.blurVisible;
    Json::Value vertices(Json::arrayValue);
    for (auto const& segment : info.blurSegments) {
        Json::Value area(Json::objectValue);
        area[tags::kBlurStartPoint] = point(segment[0], segment[1]);
        area[tags::kBlurEndPoint] = point(segment[2], segment[3]);
        vertices.append(area);
    }
    appendNonEmpty(blur, tags::kBlurVertices, vertices);
    value[tags::kDrawBlur] = blur;
    return value;
}

Json::Value lowerThirdObject(core::info::LowerThirdInfo const& info, IRawDataSerializer* serializer)
{
    Json::Value value(Json::objectValue);
    value[tags::kIndex] = info.index;
    Json::Value presets(Json::arrayValue);
    for (auto const& title : info.titles) {
        Json::Value entry(Json::objectValue);
        entry[tags::kId] = title.id;
        entry[tags::kIsEnabled] = title.enabled;
        if (serializer)
            entry[tags::kExportedData] = serializer->storeBytes(title.exportedData);
        presets.append(entry);
    }
    appendNonEmpty(value, tags::kPresets, presets);
    return value;
}

Json::Value filter(core::video::chromakey::hsl::Filter const& value)
{
    Json::Value object(Json::objectValue);
    object[tags::kCenter] = value.center;
    object[tags::kTolerance] = value.width;
    object[tags::kLeftSoftness] = value.lowerFalloff;
    object[tags::kRightSoftness] = value.upperFalloff;
    return object;
}

Json::Value yuv(std::int32_t y, std::int32_t u, std::int32_t v)
{
    Json::Value object(Json::objectValue);
    object[tags::kY] = y;
    object[tags::kU] = u;
    object[tags::kV] = v;
    return object;
}

Json::Value chromakeyObject(core::info::ChromakeyInfo const& info)
{
    Json::Value value(Json::objectValue);
    value[tags::kBlurRadius] = static_cast<int>(info.blurRadius);
    value[tags::kSetupMode] = tags::chromakeySetupModeToString(info.setupMode);
    if (!info.algorithm)
        return value;

    Json::Value algorithm(Json::objectValue);
    algorithm[tags::kName] = tags::chroamkeyAlgorithmToString(info.algorithm->type());
    Json::Value settings;
    if (auto const* ellipsoid = dynamic_cast<core::info::chromakey::YUVEllipsoid const*>(info.algorithm.get())) {
        auto const desc = ellipsoid->keyEllipsoid();
        Json::Value description(Json::objectValue);
        description[tags::kCenter] = yuv(desc.yCenter, desc.uCenter, desc.vCenter);
        description[tags::kSize] = yuv(desc.yRadius, desc.uRadius, desc.vRadius);
        settings[tags::kEllipsoidDescription] = description;
        settings[tags::kSpillReduction] = ellipsoid->spillReduction();
        settings[tags::kSoftness] = ellipsoid->softness();
    } else if (auto const* hsl = dynamic_cast<core::info::chromakey::HSL const*>(info.algorithm.get())) {
        settings[tags::kHueFilter] = filter(hsl->hue());
        settings[tags::kSaturationFilter] = filter(hsl->saturation());
        settings[tags::kLuminanceFilter] = filter(hsl->luminance());
        settings[tags::kSpillReductionEnabled] = hsl->spillReductionEnabled();
    }
    algorithm[tags::kSettings] = settings;
    value[tags::kAlgorithm] = algorithm;
    return value;
}

core::settings::IPCameraDescriptor const* findIpCamera(LiveSourceState const& live, QString const& name)
{
    for (auto const& camera : live.ipCameras) {
        if (camera.name == name)
            return &camera;
    }
    return nullptr;
}

Json::Value sourceObject(src::Info const& info, bool asTemplate, LiveSourceState const& live)
{
    Json::Value value(Json::objectValue);
    value[tags::kType] = tags::sourceTypeToName(info.type());
    if (auto const* crop = info.cropInfo())
        putCrop(value, crop->croppedRect());

    Json::Value config;
    switch (info.type()) {
    case src::Type::Blank:
        config[tags::kColor] = text(core::misc::colorName(static_cast<src::BlankInfo const&>(info).color()));
        break;
    case src::Type::Camera:
        config[tags::kName] = text(asTemplate ? kDefaultCameraPlaceholder : info.name());
        config[tags::kCroppedAtHub] = live.camerasCroppedAtHub.contains(info.name());
        break;
    case src::Type::Image:
        config[tags::kPath] = text(static_cast<src::ImageInfo const&>(info).file());
        break;
    case src::Type::Movie:
        config[tags::kPath] = text(static_cast<src::MovieInfo const&>(info).file());
        break;
    case src::Type::Screen:
        config[tags::kMonitor] =
            text(asTemplate ? kPrimaryMonitorPlaceholder : static_cast<src::ScreenInfo const&>(info).monitor());
        break;
    case src::Type::CustomArea: {
        QRect const area = static_cast<src::CustomAreaInfo const&>(info).area();
        config[tags::kX] = area.left();
        config[tags::kY] = area.top();
        config[tags::kWidth] = area.right() - area.left() + 1;
        config[tags::kHeight] = area.bottom() - area.top() + 1;
        break;
    }
    case src::Type::Application: {
        auto const found = live.windowCaptions.find(static_cast<src::ApplicationInfo const&>(info).window());
        config[tags::kName] = text(found == live.windowCaptions.end() ? QString() : found->second);
        break;
    }
    case src::Type::IpCamera:
        config[tags::kName] = text(info.name());
        // The login stays so that the user knows which account the camera wants; the password never leaves this
        // machine, since packages are shared.
        if (auto const* camera = findIpCamera(live, info.name())) {
            config[tags::kUrl] = text(camera->url);
            config[tags::kAuthorization] = camera->authorization;
            config[tags::kTcp] = camera->streamUsingTCP;
            config[tags::kLogin] = text(camera->login);
            config[tags::kBuffer] = camera->timeBufferMs;
            config[tags::kCroppedAtHub] = true;
            putCrop(value, camera->croppedRect);
        }
        break;
    case src::Type::Youtube: {
        auto const& youtube = static_cast<src::YoutubeInfo const&>(info);
        config[tags::kUrl] = text(youtube.url());
        config[tags::kName] = text(youtube.name());
        config[tags::kQuality] = static_cast<int>(youtube.quality());
        break;
    }
    case src::Type::PocketStage: {
        auto const& phone = static_cast<src::PocketStageInfo const&>(info);
        config[tags::kName] = text(phone.name());
        config[tags::kGuid] = text(phone.guid());
        config[tags::kApi] = phone.apiVersion();
        break;
    }
    case src::Type::VideoCall: {
        auto const contact = static_cast<src::VideoCallInfo const&>(info).contact();
        config[tags::kId] = contact ? contact->id() : 0;
        break;
    }
    case src::Type::NDI:
        config[tags::kSource] = text(static_cast<src::NDISourceInfo const&>(info).ndiSourceName());
        break;
    case src::Type::Presentation:
        config[tags::kPath] = text(static_cast<src::PresentationInfo const&>(info).path());
        break;
    case src::Type::Pdf:
        config[tags::kPath] = text(static_cast<src::PdfInfo const&>(info).path());
        break;
    default:
        break;
    }
    value[tags::kConfig] = config;
    return value;
}

Json::Value layerObject(core::info::LayerInfo const& layer, bool asTemplate, LiveSourceState const& live)
{
    Json::Value value(Json::objectValue);
    value[tags::kPipNumber] = layer.pipNumber;
    putRect(value, layer.geometry);
    value[tags::kCornerRadius] = single(layer.cornerRadius);
    value[tags::kOpacity] = layer.opacity;
    value[tags::kLocked] = layer.locked;
    value[tags::kMuted] = layer.muted;
    value[tags::kChromakey] = chromakeyObject(layer.chromakey);

    Json::Value transform(Json::objectValue);
    transform[tags::kRotation] = tags::rotationToString(layer.transform.rotation);
    transform[tags::kFlipVertical] = layer.transform.flipVertical;
    transform[tags::kFlipHorizontal] = layer.transform.flipHorizontal;
    transform[tags::kScale] = single(layer.transform.scale);
    transform[tags::kScaleBehavior] = tags::scaleToString(layer.transform.scaleBehavior);
    transform[tags::kX] = layer.transform.position.x();
    transform[tags::kY] = layer.transform.position.y();
    value[tags::kTransform] = transform;

    Json::Value palette(Json::objectValue);
    palette[tags::kGrayscale] = layer.palette.grayscale;
    palette[tags::kBrightness] = layer.palette.brightness;
    palette[tags::kContrast] = layer.palette.contrast;
    palette[tags::kSaturation] = layer.palette.saturation;
    palette[tags::kRedIntensity] = layer.palette.redIntensity;
    palette[tags::kGreenIntensity] = layer.palette.greenIntensity;
    palette[tags::kBlueIntensity] = layer.palette.blueIntensity;
    value[tags::kPalette] = palette;

    auto const& background = layer.virtualBackground;
    Json::Value virtualBackground(Json::objectValue);
    virtualBackground[tags::kEnabled] = background.enabled;
    virtualBackground[tags::kMode] = tags::virtualBackgroundModeToString(background.mode);
    virtualBackground[tags::kBackgroundFilePath] = text(background.backgroundFilePath);
    virtualBackground[tags::kIsArchived] = background.archived;
    virtualBackground[tags::kIsBackgroundImageBlurred] = background.backgroundImageBlurred;
    value[tags::kVirtualBackground] = virtualBackground;

    Json::Value matting(Json::objectValue);
    matting[tags::kAlphaDilation] = layer.portraitMatting.alphaDilation;
    matting[tags::kBlurPower] = layer.portraitMatting.blurPower;
    matting[tags::kModelType] = tags::portraitMattingModelTypeToString(layer.portraitMatting.modelType);
    value[tags::kPortraitMatting] = matting;

    Json::Value player(Json::objectValue);
    player[tags::kVolume] = single(layer.player.volume);
    player[tags::kLoopingMode] = tags::loopingModeToString(layer.player.loopingMode);
    Json::Value transition(Json::objectValue);
    transition[tags::kDuration] = Json::Int64(layer.player.transition.duration.count());
    // Throws for a type outside the transition table; the export turns that into a failed run.
    transition[tags::kType] = tags::transitionTypeToString(layer.player.transition.type);
    player[tags::kTransition] = transition;
    Json::Value playlist(Json::objectValue);
    playlist[tags::kCommonDuration] = Json::Int64(layer.player.playlist.commonDuration.count());
    player[tags::kPlaylist] = playlist;
    value[tags::kPlayer] = player;

    Json::Value sources(Json::arrayValue);
    for (auto const& source : layer.sources) {
        if (source.info)
            sources.append(sourceObject(*source.info, asTemplate, live));
    }
    appendNonEmpty(value, tags::kSources, sources);
    return value;
}

void collectLiveSources(core::info::PresetInfo const& preset, std::vector<std::uint64_t>& windows, QStringList& cameras)
{
    for (auto const& layer : preset.layers) {
        for (auto const& source : layer.sources) {
            if (!source.info)
                continue;
            if (source.info->type() == src::Type::Camera)
                cameras.append(source.info->name());
            if (source.info->type() == src::Type::Application)
                windows.push_back(static_cast<src::ApplicationInfo const&>(*source.info).window());
        }
    }
}

} // namespace

LiveSourceState captureLiveSourceState(std::vector<core::info::PresetInfo const*> const& presets)
{
    LiveSourceState live;
    std::vector<std::uint64_t> windows;
    QStringList cameras;
    for (auto const* preset : presets) {
        if (preset)
            collectLiveSources(*preset, windows, cameras);
    }
    if (!cameras.isEmpty() && core::media::camera::Explorer::isInitialized()) {
        auto const* explorer = core::media::camera::Explorer::instance();
        for (auto const& name : cameras) {
            if (explorer->isCroppedAtHubLevel(name))
                live.camerasCroppedAtHub.insert(name);
        }
    }
    if (!windows.empty()) {
        // One list for all windows: each caption() would build it anew.
        auto const open = core::misc::window::enumerate();
        for (auto const number : windows) {
            auto const key = number & 0xffffffffu;
            for (auto const& window : open) {
                if (window.number == key) {
                    live.windowCaptions[number] = window.caption;
                    break;
                }
            }
        }
    }
    live.ipCameras = core::settings::globalSettings()->ipcamera()->cameras();
    return live;
}

LiveSourceState captureLiveSourceState(core::info::PresetInfo const& preset)
{
    return captureLiveSourceState(std::vector<core::info::PresetInfo const*>{&preset});
}

LiveSourceState captureLiveSourceState(core::info::ProjectInfo const& project)
{
    std::vector<core::info::PresetInfo const*> presets;
    for (auto const& [key, preset] : project.presets)
        presets.push_back(&preset);
    return captureLiveSourceState(presets);
}

Json::Value serializePresetToJson(core::info::PresetInfo const& preset, SerializeOptions const& options,
                                  IRawDataSerializer* serializer)
{
    return serializePresetToJson(preset, options, serializer, captureLiveSourceState(preset));
}

Json::Value serializePresetToJson(core::info::PresetInfo const& preset, SerializeOptions const& options,
                                  IRawDataSerializer* serializer, LiveSourceState const& live)
{
    Json::Value document(Json::objectValue);
    document[tags::kIndex] = preset.index;
    document[tags::kName] = text(preset.name);
    document[tags::kLive] = preset.live ? 1 : 0;
    document[tags::kPipMode] = text(core::video::pip::pipTypeToQString(preset.pipMode));

    auto const& objects = preset.objects;
    // The effect stacks count even when they are not written, so that the other objects keep their positions.
    auto const count = static_cast<std::int64_t>(objects.objectsCount());
    Json::Value effects(Json::arrayValue);
    Json::Value texts(Json::arrayValue);
    Json::Value times(Json::arrayValue);
    Json::Value draws(Json::arrayValue);
    Json::Value lowerThirds(Json::arrayValue);
    // Each list is sorted by index once, stably, rather than scanned for every position.
    auto const inOrder = [count](auto const& records) {
        using Record = typename std::decay_t<decltype(records)>::value_type;
        std::vector<Record const*> ordered;
        for (auto const& record : records) {
            if (record.index >= 0 && record.index < count)
                ordered.push_back(&record);
        }
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](Record const* a, Record const* b) { return a->index < b->index; });
        return ordered;
    };
    if (options.exportEffects) {
        for (auto const* stack : inOrder(objects.effects))
            effects.append(effectStack(*stack));
    }
    for (auto const* info : inOrder(objects.texts))
        texts.append(textObject(*info));
    for (auto const* info : inOrder(objects.times))
        times.append(timeObject(*info));
    // Payloads are stored in stacking order over both kinds, as the objects come.
    auto const orderedDraws = inOrder(objects.draws);
    auto const orderedTitles = inOrder(objects.lowerThirds);
    auto draw = orderedDraws.begin();
    auto title = orderedTitles.begin();
    while (draw != orderedDraws.end() || title != orderedTitles.end()) {
        if (title == orderedTitles.end() || (draw != orderedDraws.end() && (*draw)->index <= (*title)->index)) {
            draws.append(drawObject(**draw, serializer));
            ++draw;
        } else {
            lowerThirds.append(lowerThirdObject(**title, serializer));
            ++title;
        }
    }
    appendNonEmpty(document, tags::kEffects, effects);
    appendNonEmpty(document, tags::kTextObject, texts);
    appendNonEmpty(document, tags::kTimeObject, times);
    appendNonEmpty(document, tags::kDrawObject, draws);
    appendNonEmpty(document, tags::kLowerThirdObject, lowerThirds);

    Json::Value layers(Json::arrayValue);
    for (auto const& layer : preset.layers)
        layers.append(layerObject(layer, options.asTemplate, live));
    appendNonEmpty(document, tags::kLayers, layers);

    document[tags::kVersion] = Json::UInt(1);
    return document;
}

Json::Value serializeMicrophonesToJson(std::vector<core::info::MicInfo> const& microphones)
{
    Json::Value list;
    for (auto const& mic : microphones) {
        Json::Value entry(Json::objectValue);
        entry[tags::kName] = text(mic.name);
        entry[tags::kIsSystemSound] = mic.systemSound;
        entry[tags::kMuted] = mic.muted;
        entry[tags::kMixChannels] = mic.mixChannels;
        entry[tags::kVolume] = single(mic.volume);
        entry[tags::kEffectName] = text(mic.effectName);
        entry[tags::kDelayMs] = mic.delayMs;
        list.append(entry);
    }
    return list;
}

Json::Value serializeAudioPlaylistToJson(core::info::AudioPlaylistInfo const& playlist)
{
    Json::Value document(Json::objectValue);
    document[tags::kMuted] = playlist.muted;
    document[tags::kShuffle] = playlist.shuffle;
    document[tags::kPaused] = playlist.paused;
    document[tags::kVolume] = single(playlist.volume);
    document[tags::kLoopMode] = tags::audioLoopModeToString(playlist.loopMode);
    document[tags::kEqualizerType] = tags::equalizerTypeToString(playlist.equalizerType);
    document[tags::kActivatedItemIndex] = playlist.activatedItemIndex;
    document[tags::kHavePlaylist] = playlist.havePlaylist;
    Json::Value items;
    for (auto const& item : playlist.items) {
        Json::Value entry(Json::objectValue);
        entry[tags::kFilename] = text(item.fileName);
        entry[tags::kType] = text(item.type);
        items.append(entry);
    }
    document[tags::kItems] = items;
    return document;
}

} // namespace core::data
