#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace core {
class Core;
}

namespace core::video::transition {
// The stored transition type (libcore/video/transition/type.h); a plain enum, declared here without its header.
enum class Type : std::int32_t;
} // namespace core::video::transition

namespace core::facade {

class OverlayPicture;

// One scene as the interface sees it, at the moment it asked.
struct SceneInfo
{
    // The collection's scene ID; what every call of the facade names the scene by.
    int id = -1;
    QString name;
    // The scene's slot in the strip; -1 for the global scene.
    int slot = -1;
    bool live = false;
    // The scene being edited, shown in the preview.
    bool preview = false;
    // The scene drawn over every live frame; it has no slot and cannot be removed.
    bool global = false;
    bool muted = false;
    // Renders nothing while set; not stored.
    bool hidden = false;

    bool operator==(SceneInfo const& other) const
    {
        return id == other.id && name == other.name && slot == other.slot && live == other.live &&
               preview == other.preview && global == other.global && muted == other.muted && hidden == other.hidden;
    }
    bool operator!=(SceneInfo const& other) const { return !(*this == other); }
};

// The interface's way to the scenes: adding, removing and reordering them, which one is live and which one is
// previewed, the transitions between them.
//
// A scene is named by its ID; an ID that names no scene (never one, or one removed) is refused: the query gives its
// empty answer, the command false, and nothing changes.
//
// Interface thread only; what the engine reports from its own threads reaches its signals queued.
class Scenes : public QObject
{
    Q_OBJECT

public:
    // The number of slots of the strip.
    static constexpr int slotLimit = 200;

    explicit Scenes(core::Core& root, QObject* parent = nullptr);
    ~Scenes() override;

    // The scenes in slot order, the global scene not among them.
    std::vector<SceneInfo> list() const;
    std::optional<SceneInfo> scene(int id) const;
    bool exists(int id) const;
    // -1 before the engine has scenes.
    int globalID() const;
    int liveID() const;
    int previewID() const;
    // One entry per slot, -1 for an empty slot.
    std::vector<int> slotIDs() const;
    // The scenes plus the one empty slot after them (none when every slot is taken): the tiles the strip shows.
    int tileCount() const;
    // -1 for an empty slot and a number that is not a slot.
    int idAt(int slot) const;
    // -1 for the global scene and an ID that names no scene.
    int slotOf(int id) const;

    // A new scene in the empty slot; its ID, or -1 when the slot is taken or is not one.
    int add(int slot);
    // The live scene stays and is reset to its default layers instead; the global scene cannot be removed.
    bool remove(int id);
    // Scene IDs by wanted slot; refused unless it names every scene exactly once (empty slots, -1, may sit between).
    bool setOrder(std::vector<int> const& ids);
    // Moves the scene to the slot, the ones between sliding aside.
    bool move(int id, int slot);
    // An empty name becomes the default name.
    bool rename(int id, QString const& name);
    // Makes the scene the one edited and previewed.
    bool setPreview(int id);
    // Makes the scene live at once (cut), or with the transition; both are ignored while a transition runs. The
    // scene becomes the previewed one too.
    bool cutTo(int id);
    bool transTo(int id);
    bool setMuted(int id, bool muted);
    bool setHidden(int id, bool hidden);
    // Empties the scene of its layers and objects.
    bool clear(int id);

    // The transition every cut of the scenes uses.
    core::video::transition::Type transitionType() const;
    std::chrono::milliseconds transitionDuration() const;
    void setTransitionType(core::video::transition::Type type);
    void setTransitionDuration(std::chrono::milliseconds duration);

    // The scene tiles' pictures: the scene's last finished picture, its size (null before the first), and the picture
    // scaled into an image of the size given (premultiplied ARGB, null for an unknown scene or before the first).
    QSize pictureSize(int id) const;
    QImage picture(int id, QSize const& size) const;
    // The overlay objects (texts, pictures, lower thirds) the scene holds; 0 for an unknown scene.
    int objectCount(int id) const;

    // The Overlay Mode live window (scenes_overlay.cpp): which scene the engine keeps running for it, the live one
    // (following every cut) or one chosen scene, and the picture it paints. Choosing a scene that is not one, or -1,
    // holds no scene; choosing the live one drops the chosen scene. A removed chosen scene falls back to the live
    // one before removed() is signalled.
    int overlaySceneId() const;
    bool isOverlayLiveSelected() const;
    void setOverlayLiveSelected(bool selected);
    void setOverlaySceneId(int id);
    // A new picture maker for one view; null before the engine has its video core.
    std::unique_ptr<OverlayPicture> overlayPicture() const;

signals:
    // The slot asked for; orderChanged follows when the scene is packed into a lower one.
    void added(int id, int slot);
    // Before the engine lets the scene go; the ID names nothing afterwards.
    void removed(int id);
    // The slots changed: a reorder, or the compaction after an add, a remove or a load.
    void orderChanged();
    void renamed(int id, QString const& name);
    void liveChanged(int id);
    void previewChanged(int id);
    void muteChanged(int id, bool muted);
    void transitionChanged();
    // The engine loaded its scenes afresh.
    void reloaded();

    // For the scene tiles: the live picture was composed anew (once a frame, from the video thread).
    void liveFrameRendered();
    // The scene's overlay objects were added, removed or reordered.
    void objectsChanged(int id);

private:
    void watchScenes();

    core::Core& m_root;
    // The connections to each scene's own signals, by ID.
    std::map<int, std::vector<QMetaObject::Connection>> m_watched;
};

} // namespace core::facade
