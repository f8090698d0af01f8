#include "libcore/data/tags.h"

#include <QString>

#include <cstddef>
#include <type_traits>
#include <vector>

namespace core::data::tags {

namespace {

// One enumeration's names by value, with the value an unknown name reads as.
template <typename E> struct Names
{
    struct Pair
    {
        E value;
        std::string const* name;
    };
    std::vector<Pair> pairs;
    E fallback;

    std::string toName(E value) const
    {
        for (auto const& pair : pairs)
            if (pair.value == value)
                return *pair.name;
        return {};
    }

    E fromName(std::string const& name) const
    {
        for (auto const& pair : pairs)
            if (*pair.name == name)
                return pair.value;
        return fallback;
    }
};

using SourceType = core::video::source::info::Type;

SourceType sourceTypeOf(int value)
{
    return static_cast<SourceType>(value);
}

// The name of each kind by value; 12 has none. "unknown" is written for kinds without a name and must not read
// back as one of them.
std::string const* const sourceNames[] = {
    &kSourceNone,   &kSourceBlank,        &kSourceWebcam,     &kSourceImage,       &kSourceMovie, &kSourceFullscreen,
    &kSourceScreen, &kSourceCustomArea,   &kSourceCursorArea, &kSourceApplication, &kSourceGame,  &kSourceIpcam,
    nullptr,        &kSourceYoutube,      &kSourceMobile,     &kSourceWeb,         &kSourceRtmp,  &kSourceVideoCall,
    &kSourceNdi,    &kSourcePresentation, &kSourcePdf,
};

} // namespace

std::string sourceTypeToName(SourceType type)
{
    // Negative values read as very large ones, so they are unknown too.
    auto const value = static_cast<std::make_unsigned_t<std::underlying_type_t<SourceType>>>(type);
    if (value >= std::size(sourceNames) || !sourceNames[value])
        return kSourceUnknown;
    return *sourceNames[value];
}

SourceType nameToSourceType(std::string const& name)
{
    for (std::size_t value = 0; value < std::size(sourceNames); ++value)
        if (sourceNames[value] && *sourceNames[value] == name)
            return sourceTypeOf(int(value));
    return sourceTypeOf(0);
}

namespace {

using core::video::Rotation;
using core::video::ScaleBehavior;
using VideoLooping = core::video::player::IPlayer::LoopingMode;
using AudioLooping = core::audio::player::IPlayer::LoopingMode;
using core::audio::effects::EqualizerType;
using core::video::portrait_matting::ModelType;
using BackgroundMode = core::info::virtual_background::Mode;
using core::video::chromakey::AlgorithmType;
using core::video::chromakey::SetupMode;
using core::video::text::ScrollingType;
using core::video::time::DateRole;
using core::video::time::Period;

Names<Rotation> const rotations{{{Rotation(0), &kRotationDeg0},
                                 {Rotation(1), &kRotationDeg90},
                                 {Rotation(2), &kRotationDeg180},
                                 {Rotation(3), &kRotationDeg270}},
                                Rotation(0)};
Names<ScaleBehavior> const scales{{{ScaleBehavior(0), &kScaleFit},
                                   {ScaleBehavior(1), &kScaleFill},
                                   {ScaleBehavior(2), &kScaleFitByHeight},
                                   {ScaleBehavior(3), &kScaleFitByWidth},
                                   {ScaleBehavior(4), &kScaleStretch}},
                                  ScaleBehavior(0)};
// The video and the audio looping modes share their three words.
Names<VideoLooping> const videoLoopings{
    {{VideoLooping(0), &kLoopingOff}, {VideoLooping(1), &kLoopingAll}, {VideoLooping(2), &kLoopingOne}},
    VideoLooping(0)};
Names<AudioLooping> const audioLoopings{
    {{AudioLooping(0), &kLoopingOff}, {AudioLooping(1), &kLoopingAll}, {AudioLooping(2), &kLoopingOne}},
    AudioLooping(0)};
Names<EqualizerType> const equalizers{{{EqualizerType(0), &kEqualizerNormal},
                                       {EqualizerType(1), &kEqualizerRock},
                                       {EqualizerType(2), &kEqualizerRap},
                                       {EqualizerType(3), &kEqualizerGrunge},
                                       {EqualizerType(4), &kEqualizerMetal},
                                       {EqualizerType(5), &kEqualizerDance},
                                       {EqualizerType(6), &kEqualizerTechno},
                                       {EqualizerType(7), &kEqualizerCountry},
                                       {EqualizerType(8), &kEqualizerJazz},
                                       {EqualizerType(9), &kEqualizerAcoustics},
                                       {EqualizerType(10), &kEqualizerFolk},
                                       {EqualizerType(11), &kEqualizerClassical},
                                       {EqualizerType(12), &kEqualizerBlues},
                                       {EqualizerType(13), &kEqualizerRetro},
                                       {EqualizerType(14), &kEqualizerReggae},
                                       {EqualizerType(15), &kEqualizerOpera},
                                       {EqualizerType(16), &kEqualizerSwing},
                                       {EqualizerType(17), &kEqualizerSpeech}},
                                      EqualizerType(0)};
Names<ModelType> const mattingModels{
    {{ModelType(1), &kMattingAuto}, {ModelType(2), &kMattingQuality}, {ModelType(3), &kMattingSpeed}}, ModelType(0)};
Names<BackgroundMode> const backgroundModes{{{BackgroundMode(0), &kBackgroundBlur},
                                             {BackgroundMode(1), &kBackgroundReplace},
                                             {BackgroundMode(2), &kBackgroundChromakey}},
                                            BackgroundMode(0)};
Names<AlgorithmType> const algorithms{{{AlgorithmType(0), &kAlgorithmYuvEllipsoid}, {AlgorithmType(1), &kAlgorithmHsl}},
                                      AlgorithmType(1)};
Names<SetupMode> const setupModes{{{SetupMode(0), &kSetupModeAuto}, {SetupMode(1), &kSetupModePicker}}, SetupMode(1)};
Names<ScrollingType> const scrollings{{{ScrollingType(0), &kScrollingNone},
                                       {ScrollingType(1), &kScrollingHorizontalRL},
                                       {ScrollingType(2), &kScrollingVerticalTB},
                                       {ScrollingType(3), &kScrollingHorizontalLR},
                                       {ScrollingType(4), &kScrollingVerticalBT}},
                                      ScrollingType(0)};
Names<Period> const periods{{{Period(0), &kPeriodHalfDay}, {Period(1), &kPeriodFullDay}}, Period(0)};
Names<DateRole> const dateRoles{{{DateRole(0), &kDateOrderNone},
                                 {DateRole(1), &kDateOrderDDMMYY},
                                 {DateRole(2), &kDateOrderMMDDYY},
                                 {DateRole(3), &kDateOrderDDMMYYYY},
                                 {DateRole(4), &kDateOrderMMDDYYYY}},
                                DateRole(0)};

} // namespace

std::string rotationToString(Rotation rotation)
{
    return rotations.toName(rotation);
}
Rotation stringToRotation(std::string const& name)
{
    return rotations.fromName(name);
}
std::string scaleToString(ScaleBehavior scale)
{
    return scales.toName(scale);
}
ScaleBehavior stringToScale(std::string const& name)
{
    return scales.fromName(name);
}
std::string loopingModeToString(VideoLooping mode)
{
    return videoLoopings.toName(mode);
}
VideoLooping stringToLoopingMode(std::string const& name)
{
    return videoLoopings.fromName(name);
}
std::string audioLoopModeToString(AudioLooping mode)
{
    return audioLoopings.toName(mode);
}
AudioLooping stringToAudioLoopMode(std::string const& name)
{
    return audioLoopings.fromName(name);
}
std::string equalizerTypeToString(EqualizerType type)
{
    return equalizers.toName(type);
}
EqualizerType stringToEqualizerType(std::string const& name)
{
    return equalizers.fromName(name);
}
std::string portraitMattingModelTypeToString(ModelType type)
{
    return mattingModels.toName(type);
}
ModelType stringToPortraitMattingModelType(std::string const& name)
{
    return mattingModels.fromName(name);
}
std::string virtualBackgroundModeToString(BackgroundMode mode)
{
    return backgroundModes.toName(mode);
}
BackgroundMode stringToVirtualBackgroundMode(std::string const& name)
{
    return backgroundModes.fromName(name);
}
std::string chroamkeyAlgorithmToString(AlgorithmType type)
{
    return algorithms.toName(type);
}
AlgorithmType stringToChromakeyAlgorithmType(std::string const& name)
{
    return algorithms.fromName(name);
}
std::string chromakeySetupModeToString(SetupMode mode)
{
    return setupModes.toName(mode);
}
SetupMode stringToChromakeySetupMode(std::string const& name)
{
    return setupModes.fromName(name);
}
std::string textScrollingTypeToString(ScrollingType type)
{
    return scrollings.toName(type);
}
ScrollingType stringToTextScrollingType(std::string const& name)
{
    return scrollings.fromName(name);
}
std::string timePeriodToString(Period period)
{
    return periods.toName(period);
}
Period stringToTimePeriod(std::string const& name)
{
    return periods.fromName(name);
}
std::string timeDateRoleToString(DateRole role)
{
    return dateRoles.toName(role);
}
DateRole stringToTimeDateRole(std::string const& name)
{
    return dateRoles.fromName(name);
}

std::string transitionTypeToString(core::video::transition::Type type)
{
    return core::video::transition::name(type).toStdString();
}

core::video::transition::Type stringToTransitionType(std::string const& name)
{
    return core::video::transition::typeByName(QString::fromStdString(name));
}

} // namespace core::data::tags
