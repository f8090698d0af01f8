#pragma once

// The description of one scene (a box with its layers and overlay objects) and of a whole project, as plain values.
// The introspector fills them from the live engine, the package reader from a package; the package writer and the
// import manager read them. Copies share only the source descriptors and the keying algorithm record, which nobody
// changes once a record is built (the import's path rewriting of packed media being the one, UI-thread exception),
// so a copy may be handed to another thread.

#include "libcore/audio/effects/equalizer.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/settings/ip_camera_descriptor.h"
#include "libcore/video/chromakey/algorithm_type.h"
#include "libcore/video/chromakey/hsl/hsl_filter.h"
#include "libcore/video/chromakey/yuv_ellipsoid/ellipsoid_desc.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/palette.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/i_player.h"
#include "libcore/video/portrait_matting/model_type.h"
#include "libcore/video/text/draw_text.h"
#include "libcore/video/time/format.h"
#include "libcore/video/transition/type.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSharedPointer>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace core::video::source::info {
class Info;
}

namespace core::info {

namespace virtual_background {
// The engine's two background modes and its switch for keying by chroma key, folded into one value.
enum Mode : int
{
    Blur = 0,
    Replace = 1,
    Chromakey = 2,
};
} // namespace virtual_background

namespace chromakey {

// The keying algorithm of a layer with its parameters; always held through a shared pointer.
class Algorithm
{
public:
    explicit Algorithm(core::video::chromakey::AlgorithmType type) : m_type(type) {}
    virtual ~Algorithm();

    core::video::chromakey::AlgorithmType type() const { return m_type; }

private:
    core::video::chromakey::AlgorithmType m_type;
};

class HSL final : public Algorithm
{
public:
    HSL() : Algorithm(core::video::chromakey::AlgorithmType::hsl_keying) {}

    bool spillReductionEnabled() const { return m_spillReductionEnabled; }
    void setSpillReductionEnabled(bool enabled) { m_spillReductionEnabled = enabled; }
    core::video::chromakey::hsl::Filter hue() const { return m_hue; }
    void setHue(core::video::chromakey::hsl::Filter const& filter) { m_hue = filter; }
    core::video::chromakey::hsl::Filter saturation() const { return m_saturation; }
    void setSaturation(core::video::chromakey::hsl::Filter const& filter) { m_saturation = filter; }
    core::video::chromakey::hsl::Filter luminance() const { return m_luminance; }
    void setLuminance(core::video::chromakey::hsl::Filter const& filter) { m_luminance = filter; }

private:
    bool m_spillReductionEnabled = false;
    core::video::chromakey::hsl::Filter m_hue;
    core::video::chromakey::hsl::Filter m_saturation;
    core::video::chromakey::hsl::Filter m_luminance;
};

class YUVEllipsoid final : public Algorithm
{
public:
    YUVEllipsoid() : Algorithm(core::video::chromakey::AlgorithmType::yuv_ellipsoid) {}

    double softness() const { return m_softness; }
    void setSoftness(double softness) { m_softness = softness; }
    double spillReduction() const { return m_spillReduction; }
    void setSpillReduction(double spillReduction) { m_spillReduction = spillReduction; }
    // Centre (-1, -1, -1) and size 0 in a new record.
    core::video::chromakey::yuv_ellipsoid::EllipsoidDesc keyEllipsoid() const { return m_keyEllipsoid; }
    void setKeyEllipsoid(core::video::chromakey::yuv_ellipsoid::EllipsoidDesc const& desc) { m_keyEllipsoid = desc; }

private:
    double m_softness = 0.0;
    double m_spillReduction = 0.0;
    core::video::chromakey::yuv_ellipsoid::EllipsoidDesc m_keyEllipsoid;
};

} // namespace chromakey

struct ChromakeyInfo
{
    core::video::chromakey::SetupMode setupMode = core::video::chromakey::SetupMode::picker;
    unsigned int blurRadius = 0;
    // Null when the layer's key has no algorithm settings.
    std::shared_ptr<chromakey::Algorithm> algorithm;
};

struct PortraitMattingInfo
{
    int blurPower = 0;
    int alphaDilation = 0;
    core::video::portrait_matting::ModelType modelType = core::video::portrait_matting::ModelType::None;
};

struct VirtualBackgroundInfo
{
    bool enabled = false;
    virtual_background::Mode mode = virtual_background::Blur;
    QString backgroundFilePath;
    // The package carries the background file.
    bool archived = false;
    // Every producer sets it; a package without the flag reads as blurred.
    bool backgroundImageBlurred = true;
};

struct PlaylistInfo
{
    std::chrono::seconds commonDuration{0};
};

// The record's own defaults, not those of a new transition of the engine (type 0, 500 ms).
struct TransitionInfo
{
    core::video::transition::Type type = core::video::transition::Type::Cut;
    std::chrono::milliseconds duration{30};
};

struct PlayerInfo
{
    float volume = 1.0f;
    PlaylistInfo playlist;
    TransitionInfo transition;
    core::video::player::IPlayer::LoopingMode loopingMode = core::video::player::IPlayer::Off;
};

// One playlist item of a layer.
struct SourceInfo
{
    QSharedPointer<core::video::source::info::Info> info;
    // The package marks the item's file as carried inside it; false for everything taken from the live engine.
    bool archived = false;
    // What a package says about the machine's state rather than about the item, kept here so that reading a
    // package changes nothing: the import applies it on the UI thread. An IP camera's stored settings as the
    // package carries them (a camera of that name already stored here keeps its own), and the hub crop of a
    // camera cropped once for all its layers.
    std::optional<core::settings::IPCameraDescriptor> ipCamera;
    std::optional<QRectF> hubCrop;
};

struct LayerInfo
{
    int index = 0;
    QRectF geometry;
    float cornerRadius = 0.0f;
    int opacity = 0;
    bool locked = false;
    bool muted = false;
    core::video::Palette palette;
    core::video::LayerTransform transform;
    std::vector<SourceInfo> sources;
    PortraitMattingInfo portraitMatting;
    ChromakeyInfo chromakey;
    VirtualBackgroundInfo virtualBackground;
    PlayerInfo player;
    // The layer's picture-in-picture number as a package stores it; the live engine has none to give.
    int pipNumber = -1;
};

// Overlay objects. `index` is the object's position among all the objects of its box.
struct TextInfo
{
    int index = 0;
    QString text;
    bool enabled = false;
    core::video::text::ScrollingType scrollingType = core::video::text::ScrollingType::None;
    float scrollingSpeed = 0.0f;
    QFont font;
    std::optional<int> fontScaleFactor;
    core::video::text::Alignment alignment = core::video::text::Alignment::Center;
    QColor textColor;
    QColor backgroundColor;
    // Every producer sets it; a package without the flag reads as hidden.
    bool visible = false;
    QRectF rect;
};

struct ClockInfo
{
    bool disabled = true;
    bool visible = false;
    float scale = 0.0f;
    core::video::time::Format format;
    QString skin;
    QColor color;
    QPointF position;
};

struct TimerInfo
{
    bool disabled = true;
    bool visible = false;
    float scale = 0.0f;
    QString skin;
    QColor color;
    int seconds = 0;
    QPointF position;
};

using StopwatchInfo = TimerInfo;

struct TimeInfo
{
    int index = 0;
    ClockInfo clock;
    TimerInfo timer;
    StopwatchInfo stopwatch;
};

struct EffectInfo
{
    // 32 lower-case hexadecimal digits.
    QString hash;
    // The group effect this one belongs to; empty for an effect of the stack itself.
    QString groupHash;
    QString path;
    bool group = false;
    bool hidden = true;
    QRectF rect;
};

struct EffectsInfo
{
    int index = 0;
    std::vector<EffectInfo> effects;
};

// One blurred area: start x, start y, end x, end y.
using BlurSegment = std::array<float, 4>;

struct DrawInfo
{
    QImage picture;
    int index = 0;
    bool visible = true;
    std::vector<BlurSegment> blurSegments;
    bool blurEnabled = false;
    bool blurVisible = false;
};

struct TitleInfo
{
    int id = 0;
    bool enabled = false;
    // The whole title as a title package.
    QByteArray exportedData;
};

struct LowerThirdInfo
{
    int index = 0;
    std::vector<TitleInfo> titles;
};

struct ObjectsInfo
{
    std::vector<TextInfo> texts;
    std::vector<TimeInfo> times;
    std::vector<EffectsInfo> effects;
    std::vector<DrawInfo> draws;
    std::vector<LowerThirdInfo> lowerThirds;

    // A time object counts once, although it carries a clock, a timer and a stopwatch.
    std::uint64_t objectsCount() const;
};

struct PresetInfo
{
    // The package the record was read from; for a preset inside a project, its entry name there.
    QString filePath;
    // 0..199 a box slot, -1 the global box, -2 no box found.
    int index = 0;
    QString name;
    QImage preview;
    bool live = false;
    core::video::pip::Type pipMode = core::video::pip::FreePip;
    std::vector<LayerInfo> layers;
    ObjectsInfo objects;
};

struct MicInfo
{
    QString name;
    bool systemSound = false;
    bool muted = false;
    bool mixChannels = false;
    float volume = 0.5f;
    QString effectName;
    int delayMs = 0;
};

struct AudioPlaylistItem
{
    // A file path or a stream address.
    QString fileName;
    // "File" or "Radio".
    QString type;
};

struct AudioPlaylistInfo
{
    bool muted = false;
    bool shuffle = false;
    bool paused = false;
    float volume = 0.5f;
    core::audio::player::IPlayer::LoopingMode loopMode = core::audio::player::IPlayer::NoLooping;
    core::audio::effects::EqualizerType equalizerType = core::audio::effects::EqualizerType::Normal;
    // -1 when the player has no playlist.
    int activatedItemIndex = 0;
    bool havePlaylist = true;
    std::vector<AudioPlaylistItem> items;
};

struct ProjectInfo
{
    QString filePath;
    // By preset index: the global box under -1, then the slots in ascending order.
    std::map<int, PresetInfo> presets;
    std::vector<MicInfo> microphones;
    bool hasMicrophones = true;
    AudioPlaylistInfo audioPlaylist;
    bool hasAudioPlaylist = true;
};

} // namespace core::info
