#pragma once

// The one vocabulary of preset and project packages: every JSON key, package member and stored enumeration name,
// and the converters between the stored names and the program's enumerations. Names are compared byte for byte
// (no trimming, no case folding); a name a converter does not know gives that enumeration's default, so a damaged
// or newer file still loads. The table is built before main() and never changes: any thread may use it.

#include "libcore/audio/effects/equalizer.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/info/records.h"
#include "libcore/settings/types/source_type.h"
#include "libcore/video/chromakey/algorithm_type.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/player/i_player.h"
#include "libcore/video/portrait_matting/model_type.h"
#include "libcore/video/text/draw_text.h"
#include "libcore/video/time/format.h"
#include "libcore/video/transition/type.h"

#include <string>

namespace core::data::tags {

// Source kinds.
inline std::string const kSourceNone = "none";
inline std::string const kSourceBlank = "blank";
inline std::string const kSourceWebcam = "webcam";
inline std::string const kSourceImage = "image";
inline std::string const kSourceMovie = "movie";
inline std::string const kSourceFullscreen = "fullscreen";
inline std::string const kSourceScreen = "screen";
inline std::string const kSourceCustomArea = "custom_area";
inline std::string const kSourceCursorArea = "cursor_area";
inline std::string const kSourceApplication = "application";
inline std::string const kSourceGame = "game";
inline std::string const kSourceIpcam = "ipcam";
inline std::string const kSourceYoutube = "youtube";
inline std::string const kSourceMobile = "mobile";
inline std::string const kSourceWeb = "web";
inline std::string const kSourceRtmp = "rtmp";
inline std::string const kSourceVideoCall = "video_call";
inline std::string const kSourceNdi = "ndi";
inline std::string const kSourcePresentation = "presentation";
inline std::string const kSourcePdf = "pdf";
inline std::string const kSourceUnknown = "unknown";

// Record keys.
inline std::string const kIndex = "index";
inline std::string const kName = "name";
inline std::string const kLive = "live";
inline std::string const kPipMode = "pip_mode";
inline std::string const kPipNumber = "pip_number";
inline std::string const kX = "x";
inline std::string const kY = "y";
inline std::string const kU = "u";
inline std::string const kV = "v";
inline std::string const kWidth = "width";
inline std::string const kHeight = "height";
inline std::string const kSize = "size";
inline std::string const kType = "type";
inline std::string const kConfig = "config";
inline std::string const kUrl = "url";
inline std::string const kQuality = "quality";
inline std::string const kPath = "path";
inline std::string const kColor = "color";
inline std::string const kSources = "sources";
inline std::string const kLayers = "layers";
inline std::string const kPresets = "presets";
inline std::string const kMonitor = "monitor";
inline std::string const kGuid = "guid";
inline std::string const kApi = "api";
inline std::string const kSource = "source";
inline std::string const kLogin = "login";
inline std::string const kPassword = "password";
inline std::string const kAuthorization = "authorization";
inline std::string const kTcp = "tcp";
inline std::string const kBuffer = "buffer";
inline std::string const kVersion = "version";
inline std::string const kId = "id";
inline std::string const kRotation = "rotation";
inline std::string const kFlipVertical = "flip_vertical";
inline std::string const kFlipHorizontal = "flip_horizontal";
inline std::string const kScale = "scale";
inline std::string const kScaleBehavior = "scale_behavior";
inline std::string const kClockFormat = "clock_format";
inline std::string const kSkin = "skin";
inline std::string const kTransform = "transform";
inline std::string const kCornerRadius = "corner_radius";
inline std::string const kOpacity = "opacity";
inline std::string const kLocked = "locked";
inline std::string const kMuted = "muted";
inline std::string const kCroppedX = "cropped_x";
inline std::string const kCroppedY = "cropped_y";
inline std::string const kCroppedWidth = "cropped_width";
inline std::string const kCroppedHeight = "cropped_height";
inline std::string const kCroppedAtHub = "cropped_at_hub";
inline std::string const kIsSystemSound = "is_system_sound";
inline std::string const kMixChannels = "mix_channels";
inline std::string const kVolume = "volume";
inline std::string const kEffectName = "effect_name";
inline std::string const kEffects = "effects";
inline std::string const kTextObject = "text_object";
inline std::string const kTimeObject = "time_object";
inline std::string const kTimer = "timer";
inline std::string const kClock = "clock";
inline std::string const kStopwatch = "stopwatch";
inline std::string const kDrawObject = "draw_object";
inline std::string const kDrawPicture = "draw_picture";
inline std::string const kDrawIsVisible = "draw_is_visible";
inline std::string const kDrawBlur = "draw_blur";
inline std::string const kBlurIsEnabled = "blur_is_enabled";
inline std::string const kBlurIsVisible = "blur_is_visible";
inline std::string const kBlurVertices = "blur_vertices";
inline std::string const kBlurStartPoint = "blur_start_point";
inline std::string const kBlurEndPoint = "blur_end_point";
inline std::string const kLowerThirdObject = "lower_third_object";
inline std::string const kExportedData = "exported_data";
inline std::string const kDelayMs = "delay_ms";
inline std::string const kMicrophones = "microphones";
inline std::string const kAudioPlaylist = "audio_playlist";
inline std::string const kShuffle = "shuffle";
inline std::string const kPaused = "paused";
inline std::string const kLoopMode = "loop_mode";
inline std::string const kEqualizerType = "equalizer_type";
inline std::string const kHavePlaylist = "have_playlist";
inline std::string const kItems = "items";
inline std::string const kFilename = "filename";
inline std::string const kActivatedItemIndex = "activated_item_index";
inline std::string const kPalette = "palette";
inline std::string const kGrayscale = "grayscale";
inline std::string const kBrightness = "brightness";
inline std::string const kContrast = "contrast";
inline std::string const kSaturation = "saturation";
inline std::string const kRedIntensity = "red_intensity";
inline std::string const kGreenIntensity = "green_intensity";
inline std::string const kBlueIntensity = "blue_intensity";
inline std::string const kEnabled = "enabled";
inline std::string const kMode = "mode";
inline std::string const kBackgroundFilePath = "background_file_path";
inline std::string const kVirtualBackground = "virtual_background";
inline std::string const kModelType = "model_type";
inline std::string const kBlurPower = "blur_power";
inline std::string const kAlphaDilation = "alpha_dilation";
inline std::string const kPortraitMatting = "portrait_matting";
inline std::string const kAlgorithm = "algorithm";
inline std::string const kSetupMode = "setup_mode";
inline std::string const kCenter = "center";
inline std::string const kTolerance = "tolerance";
inline std::string const kLeftSoftness = "left_softness";
inline std::string const kRightSoftness = "right_softness";
inline std::string const kHueFilter = "hue_filter";
inline std::string const kSaturationFilter = "saturation_filter";
inline std::string const kLuminanceFilter = "luminance_filter";
inline std::string const kSpillReductionEnabled = "spill_reduction_enabled";
inline std::string const kEllipsoidDescription = "ellipsoid_description";
inline std::string const kSpillReduction = "spill_reduction";
inline std::string const kSoftness = "softness";
inline std::string const kSettings = "settings";
inline std::string const kBlurRadius = "blur_radius";
inline std::string const kChromakey = "chromakey";
inline std::string const kHash = "hash";
inline std::string const kGroupHash = "group_hash";
inline std::string const kIsGroup = "is_group";
inline std::string const kIsHidden = "is_hidden";
inline std::string const kPlayer = "player";
inline std::string const kPlaylist = "playlist";
inline std::string const kTransition = "transition";
inline std::string const kCommonDuration = "common_duration";
inline std::string const kDuration = "duration";
inline std::string const kLoopingMode = "looping_mode";
inline std::string const kIsArchived = "is_archived";
inline std::string const kIsBackgroundImageBlurred = "is_background_image_blurred";
inline std::string const kOrginalPath = "orginal_path";
inline std::string const kArchivePath = "archive_path";
inline std::string const kFileList = "file_list";
inline std::string const kText = "text";
inline std::string const kIsEnabled = "is_enabled";
inline std::string const kScrollingType = "scrolling_type";
inline std::string const kScrollingSpeed = "scrolling_speed";
inline std::string const kFont = "font";
inline std::string const kFontScaleFactor = "font_scale_factor";
inline std::string const kAlignment = "alignment";
inline std::string const kTextColor = "text_color";
inline std::string const kBackgroundColor = "background_color";
inline std::string const kIsVisible = "is_visible";
inline std::string const kSeconds = "seconds";
inline std::string const kTimePeriod = "time_period";
inline std::string const kTimeShowSeconds = "time_show_seconds";
inline std::string const kTimeDateFormat = "time_date_format";

// Package members and folders.
inline std::string const kMemberProjectJson = "project.json";
inline std::string const kMemberPresetJson = "preset.json";
inline std::string const kMemberPreviewPng = "preview.png";
inline std::string const kMemberPresetStem = "preset";
inline std::string const kMemberMediaJson = "media.json";
inline std::string const kMemberPresetExtension = ".vzbox";
inline std::string const kMemberMediaFolder = "media/";
inline std::string const kMemberFilesFolder = "files/";

// Stored enumeration names, each group in value order (matting models from value 1).
inline std::string const kRotationDeg0 = "0";
inline std::string const kRotationDeg90 = "90";
inline std::string const kRotationDeg180 = "180";
inline std::string const kRotationDeg270 = "270";
inline std::string const kScaleFit = "fit";
inline std::string const kScaleFill = "fill";
inline std::string const kScaleFitByHeight = "fit_by_height";
inline std::string const kScaleFitByWidth = "fit_by_width";
inline std::string const kScaleStretch = "stretch";
inline std::string const kLoopingOff = "off";
inline std::string const kLoopingAll = "all";
inline std::string const kLoopingOne = "one";
inline std::string const kEqualizerNormal = "normal";
inline std::string const kEqualizerRock = "rock";
inline std::string const kEqualizerRap = "rap";
inline std::string const kEqualizerGrunge = "grunge";
inline std::string const kEqualizerMetal = "metal";
inline std::string const kEqualizerDance = "dance";
inline std::string const kEqualizerTechno = "techno";
inline std::string const kEqualizerCountry = "country";
inline std::string const kEqualizerJazz = "jazz";
inline std::string const kEqualizerAcoustics = "acoustics";
inline std::string const kEqualizerFolk = "folk";
inline std::string const kEqualizerClassical = "classical";
inline std::string const kEqualizerBlues = "blues";
inline std::string const kEqualizerRetro = "retro";
inline std::string const kEqualizerReggae = "reggae";
inline std::string const kEqualizerOpera = "opera";
inline std::string const kEqualizerSwing = "swing";
inline std::string const kEqualizerSpeech = "speech";
inline std::string const kBackgroundBlur = "blur";
inline std::string const kBackgroundReplace = "replace";
inline std::string const kBackgroundChromakey = "chromakey";
inline std::string const kMattingAuto = "auto";
inline std::string const kMattingQuality = "quality";
inline std::string const kMattingSpeed = "speed";
inline std::string const kSetupModeAuto = "auto";
inline std::string const kSetupModePicker = "picker";
inline std::string const kAlgorithmYuvEllipsoid = "yuv_ellipsoid";
inline std::string const kAlgorithmHsl = "hsl";
inline std::string const kScrollingNone = "none";
inline std::string const kScrollingHorizontalRL = "horizontal_r_l";
inline std::string const kScrollingVerticalTB = "vertical_t_b";
inline std::string const kScrollingHorizontalLR = "horizontal_l_r";
inline std::string const kScrollingVerticalBT = "vertical_b_t";
inline std::string const kPeriodHalfDay = "half_day";
inline std::string const kPeriodFullDay = "full_day";
inline std::string const kDateOrderNone = "None";
inline std::string const kDateOrderDDMMYY = "DDMMYY";
inline std::string const kDateOrderMMDDYY = "MMDDYY";
inline std::string const kDateOrderDDMMYYYY = "DDMMYYYY";
inline std::string const kDateOrderMMDDYYYY = "MMDDYYYY";

// Each "to" converter gives the empty string for a value it does not name, except the source kind ("unknown").
std::string sourceTypeToName(core::video::source::info::Type type);
core::video::source::info::Type nameToSourceType(std::string const& name);
std::string rotationToString(core::video::Rotation rotation);
core::video::Rotation stringToRotation(std::string const& name);
std::string scaleToString(core::video::ScaleBehavior scale);
core::video::ScaleBehavior stringToScale(std::string const& name);
std::string loopingModeToString(core::video::player::IPlayer::LoopingMode mode);
core::video::player::IPlayer::LoopingMode stringToLoopingMode(std::string const& name);
std::string audioLoopModeToString(core::audio::player::IPlayer::LoopingMode mode);
core::audio::player::IPlayer::LoopingMode stringToAudioLoopMode(std::string const& name);
std::string equalizerTypeToString(core::audio::effects::EqualizerType type);
core::audio::effects::EqualizerType stringToEqualizerType(std::string const& name);
std::string portraitMattingModelTypeToString(core::video::portrait_matting::ModelType type);
core::video::portrait_matting::ModelType stringToPortraitMattingModelType(std::string const& name);
std::string virtualBackgroundModeToString(core::info::virtual_background::Mode mode);
core::info::virtual_background::Mode stringToVirtualBackgroundMode(std::string const& name);
// Spelled so since the program's first packages; its callers know it by that name.
std::string chroamkeyAlgorithmToString(core::video::chromakey::AlgorithmType type);
core::video::chromakey::AlgorithmType stringToChromakeyAlgorithmType(std::string const& name);
std::string chromakeySetupModeToString(core::video::chromakey::SetupMode mode);
core::video::chromakey::SetupMode stringToChromakeySetupMode(std::string const& name);
// Through the transition table's own names. A type outside the table throws std::logic_error
// "Invalid video transition type."; an unknown name gives Cut.
std::string transitionTypeToString(core::video::transition::Type type);
core::video::transition::Type stringToTransitionType(std::string const& name);
std::string textScrollingTypeToString(core::video::text::ScrollingType type);
core::video::text::ScrollingType stringToTextScrollingType(std::string const& name);
std::string timePeriodToString(core::video::time::Period period);
core::video::time::Period stringToTimePeriod(std::string const& name);
std::string timeDateRoleToString(core::video::time::DateRole role);
core::video::time::DateRole stringToTimeDateRole(std::string const& name);

} // namespace core::data::tags
