#pragma once

#include "libcore/settings/types/effect_hash.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

namespace core {
class Core;
}

namespace core::facade {

class Layers;

// A scene's blurred areas: whether presses draw new areas, whether the areas are drawn, whether any is held.
// `valid` is false for a scene that does not exist (any more).
struct BlurState
{
    bool valid = false;
    bool editing = false;
    bool visible = false;
    bool hasAreas = false;
};

enum class BackgroundMode
{
    Blur,
    Replace,
};

// A layer's virtual background. `valid` is false for a layer that does not exist (any more).
struct VirtualBackgroundState
{
    bool valid = false;
    bool enabled = false;
    BackgroundMode mode = BackgroundMode::Blur;
    // Replace by colour keying (the layer's chroma key) instead of by portrait matting.
    bool useChromaKey = false;
    QString backgroundPath;
    bool backgroundBlurred = false;
};

// What a change of a layer's virtual background came to. It reached the layer's virtual background when the layer
// exists (`reached`, also the value as a bool); `result` is then the engine's status: 0 done (also when nothing had
// to change), 2 the components the mode needs are missing (the matting weights, say), any other value refused.
struct BackgroundChange
{
    bool reached = false;
    int result = -1;

    explicit operator bool() const { return reached; }
    bool done() const { return reached && result == 0; }
    bool componentsMissing() const { return reached && result == ComponentsMissing; }

    static constexpr int ComponentsMissing = 2;
};

// The interface's way to effects and keying: the effects catalogue's adds, a scene's blur, a layer's virtual
// background and chroma key. A scene is named by the collection's scene ID, a layer by the Layers facade's layer ID.
//
// Interface thread only; what the engine reports from its own threads reaches its signals queued. Commands naming a
// scene or a layer that does not exist (any more) answer false and change nothing.
class Effects : public QObject
{
    Q_OBJECT

public:
    // The layers facade names the layers; it outlives this one.
    Effects(core::Core& root, Layers& layers, QObject* parent = nullptr);
    ~Effects() override;

    // Adds the effect file to the catalogue; the outcome comes as effectAdded or unsupportedEffect.
    void addEffect(QString const& path);
    // As addEffect, then the effect goes onto the stack of the scene being edited.
    void addEffectToStack(QString const& path);
    // Reads the pack file and stores its effects, off the interface thread; effectPackAdded tells the pack's id.
    void addEffectPack(QString const& path);
    // The path of a catalogued effect; empty for a hash the catalogue does not hold.
    QString effectPath(core::video::effects::EffectHash const& hash) const;
    int effectCount() const;

    BlurState blur(int sceneId) const;
    bool setBlurEditing(int sceneId, bool editing);
    bool setBlurVisible(int sceneId, bool visible);
    bool clearBlur(int sceneId);

    VirtualBackgroundState virtualBackground(int layerId) const;
    BackgroundChange setVirtualBackgroundEnabled(int layerId, bool enabled);
    BackgroundChange setVirtualBackgroundMode(int layerId, BackgroundMode mode);
    BackgroundChange setVirtualBackgroundUseChromaKey(int layerId, bool use);
    BackgroundChange setVirtualBackgroundImage(int layerId, QString const& path);
    BackgroundChange setVirtualBackgroundImageBlurred(int layerId, bool blurred);

    // The layer's chroma key switch; false for a layer that does not exist.
    bool isChromaKeyEnabled(int layerId) const;
    bool setChromaKeyEnabled(int layerId, bool enabled);

    // The effect store's downloads.
    // Hands the bytes of a downloaded effect package to the catalogue, which reads the whole package off the
    // interface thread before it stores anything; a readable one is stored, announced (effectAdded) and offered to
    // the effects panel for the selected object's stack, an unreadable one is reported as unsupportedEffect. An empty
    // body, or one larger than maxPackageBytes, is refused here without reaching the catalogue. False when it was
    // refused here.
    bool addEffectPackageToStack(QByteArray const& package, bool showNotification);
    static constexpr qint64 maxPackageBytes = qint64(256) << 20;

signals:
    void effectAdded(core::video::effects::EffectHash const& hash);
    void effectDeleted(core::video::effects::EffectHash const& hash);
    void unsupportedEffect(QString const& path);
    void effectPackAdded(int packId);
    // For a scene whose blur was asked about or changed through this facade.
    void blurChanged(int sceneId, core::facade::BlurState const& state);
    // For a layer whose virtual background was asked about or changed through this facade, while the layer is in a
    // scene.
    void virtualBackgroundChanged(int layerId, core::facade::VirtualBackgroundState const& state);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::BlurState)
Q_DECLARE_METATYPE(core::facade::VirtualBackgroundState)
