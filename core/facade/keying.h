#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

namespace core {
class Core;
}

namespace core::facade {

class Layers;

// How a layer's chroma key finds its key colours: from the picture, or from the colours the user picks with the
// pipette.
enum class KeySetupMode
{
    Auto,
    ColorPicker,
};

enum class KeyAlgorithm
{
    Yuv,
    Hsl,
};

// The algorithm a new chroma key uses.
KeyAlgorithm defaultAlgorithmType();

// A layer's chroma key. `valid` is false for a layer that does not exist (any more).
struct ChromaKeyState
{
    bool valid = false;
    KeySetupMode setupMode = KeySetupMode::Auto;
    // Picking key colours on the layer's picture; it takes effect only while the key is on in the picker set-up.
    bool pipette = false;
    // Of the contours, 0 (none) to 5.
    unsigned int blurRadius = 0;
    KeyAlgorithm algorithm = KeyAlgorithm::Hsl;
};

// One HSL key filter, fractions of the channel's range (a hue of 1.0 is 360 degrees): the fully keyed core runs
// from center - tolerance / 2 to center + tolerance / 2, the softnesses are the fades below and above it.
struct HslFilter
{
    double center = 0.0;
    double tolerance = 0.0;
    double leftSoftness = 0.0;
    double rightSoftness = 0.0;

    bool operator==(HslFilter const& other) const
    {
        return center == other.center && tolerance == other.tolerance && leftSoftness == other.leftSoftness &&
               rightSoftness == other.rightSoftness;
    }
    bool operator!=(HslFilter const& other) const { return !(*this == other); }
};

// The HSL settings of a layer's key. `valid` is false for a layer that does not exist or whose key uses the other
// algorithm.
struct HslKeySettings
{
    bool valid = false;
    bool spillReduction = false;
    // Pixels by which the kept picture shrinks along its border.
    int shrinkContours = 0;
    HslFilter hue;
    HslFilter saturation;
    HslFilter luminance;
};

// The YUV settings of a layer's key; `valid` as for the HSL settings.
struct YuvKeySettings
{
    bool valid = false;
    double softness = 0.0;
    double spillReduction = 0.0;
};

// A layer's portrait-matting effect: the blur of the background in the blur mode and how far the kept person's
// edge moves out (positive) or in (negative). `valid` is false for a layer that does not exist.
struct MattingEffectState
{
    bool valid = false;
    int blurPower = 0;
    int alphaDilation = 0;

    static constexpr int maxBlurPower = 100;
    static constexpr int minAlphaDilation = -25;
    static constexpr int maxAlphaDilation = 25;
};

// The matting models the user chooses between.
enum class MattingModel
{
    None,
    Auto,
    High,
    Low,
};

// The matting engine every layer shares, as its model: `valid` is false for no engine.
struct MattingEngineParams
{
    bool valid = false;
    MattingModel model = MattingModel::None;

    bool operator==(MattingEngineParams const& other) const { return valid == other.valid && model == other.model; }
    bool operator!=(MattingEngineParams const& other) const { return !(*this == other); }
};

// How a creation of the matting engine ended.
enum class MattingOutcome
{
    Done = 0,
    // The engine was no longer wanted when it would have come (the program is ending).
    Cancelled = 1,
    // Parameters this program has no engine for.
    InvalidParams = 2,
    // The engine cannot run here: its weights are not installed, or the machine cannot run the network.
    Unsupported = 3,
    // The engine was built and found unusable (damaged weights).
    Failed = 4,
};

// The interface's way to a layer's keying: its chroma key with the settings of both algorithms, its portrait-matting
// effect, and the matting engine all layers share. A layer is named by the Layers facade's layer ID.
//
// Interface thread only; each change reaches the signals queued, with the layer's new values, for a layer that was
// asked about or changed through this facade while it is in a scene. Commands naming a layer that does not exist (any
// more), or settings of the algorithm the key does not use, answer false and change nothing.
class Keying : public QObject
{
    Q_OBJECT

public:
    // The layers facade names the layers; it outlives this one.
    Keying(core::Core& root, Layers& layers, QObject* parent = nullptr);
    ~Keying() override;

    ChromaKeyState chromaKey(int layerId) const;
    bool setSetupMode(int layerId, KeySetupMode mode);
    // Drops what the set-up mode found (the last automatic set-up, or the picked colours) from the settings of both
    // algorithms; for the current mode the key sets itself up anew.
    bool resetSetupMode(int layerId, KeySetupMode mode);
    bool setPipetteActivated(int layerId, bool activated);
    bool setBlurRadius(int layerId, unsigned int radius);
    bool setAlgorithm(int layerId, KeyAlgorithm algorithm);

    HslKeySettings hslSettings(int layerId) const;
    bool setHslSpillReduction(int layerId, bool enabled);
    bool setHslShrinkContours(int layerId, int radius);
    bool setHslHueFilter(int layerId, HslFilter const& filter);
    bool setHslSaturationFilter(int layerId, HslFilter const& filter);
    bool setHslLuminanceFilter(int layerId, HslFilter const& filter);

    YuvKeySettings yuvSettings(int layerId) const;
    bool setYuvSoftness(int layerId, double softness);
    bool setYuvSpillReduction(int layerId, double spillReduction);

    MattingEffectState mattingEffect(int layerId) const;
    // Clamped to 0..maxBlurPower.
    bool setMattingBlurPower(int layerId, int power);
    // Clamped to minAlphaDilation..maxAlphaDilation.
    bool setMattingAlphaDilation(int layerId, int power);

    // The engine being made (invalid when none is), and the one last made or chosen.
    MattingEngineParams initializingParams() const;
    MattingEngineParams currentParams() const;
    bool isInitializing() const { return initializingParams().valid; }
    // The user's choice of model: made at once when layers wait for an engine or another one runs, else the next
    // time one is needed. None is ignored.
    void switchEngine(MattingModel model);
    // Whether switching on a background that the matting engine separates would be refused (the status 2 of the
    // effects facade's background changes), and what the user is told about it: the weights file and the folder it
    // goes into, or why the engine failed; empty when nothing is missing.
    bool mattingComponentsMissing() const;
    QString missingMattingComponentsText() const;

signals:
    void chromaKeyChanged(int layerId, core::facade::ChromaKeyState const& state);
    void hslSettingsChanged(int layerId, core::facade::HslKeySettings const& settings);
    void yuvSettingsChanged(int layerId, core::facade::YuvKeySettings const& settings);
    void mattingEffectChanged(int layerId, core::facade::MattingEffectState const& state);
    // A creation of the matting engine started or ended.
    void initializingChanged(bool initializing);
    // After every creation of the matting engine, with its model and how it ended.
    void initializationFinished(core::facade::MattingEngineParams const& params, core::facade::MattingOutcome outcome);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::KeyAlgorithm)
Q_DECLARE_METATYPE(core::facade::KeySetupMode)
Q_DECLARE_METATYPE(core::facade::ChromaKeyState)
Q_DECLARE_METATYPE(core::facade::HslKeySettings)
Q_DECLARE_METATYPE(core::facade::YuvKeySettings)
Q_DECLARE_METATYPE(core::facade::MattingEffectState)
Q_DECLARE_METATYPE(core::facade::MattingEngineParams)
Q_DECLARE_METATYPE(core::facade::MattingOutcome)
