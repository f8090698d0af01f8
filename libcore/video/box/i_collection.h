#pragma once

#include <QObject>

#include <cstddef>
#include <memory>
#include <vector>

class QRectF;

namespace core::media {
class ImageSample;
}

namespace core::video {
class BoxSelection;
class ObjectController;
} // namespace core::video

namespace core::video::transition {
class Transition;
}

namespace core::video::paint {
class PaintToolSettings;
}

namespace core::video::mouse {
class IMouseManager;
}

namespace core::video::box {

class IBox;

// The scenes as the rest of the program reaches them: up to 200 boxes in numbered, packed slots, the global box
// drawn over every live frame, the live box and the box being edited. A box is named by the id of its store
// object; in the index-based operations the index -1 (as size_t) stands for the global box. An index or id that
// names no box gives the operation's failure value, never an exception.
//
// UI thread, except currentLiveFrame (any thread). Another thread may call the const lookups only while it holds
// the collection's boxes lock for reading.
class ICollection : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ICollection() override = default;

    // The scene boxes plus one for the global box: boxAtIndex from 0 to count() - 2 gives the scene boxes.
    virtual std::size_t count() const = 0;
    virtual IBox* boxByID(int id) const = 0;
    // Null for an empty slot and an index above 199.
    virtual IBox* boxAtIndex(std::size_t index) const = 0;
    // The new box's id; -1 when the slot is taken or the index is not a slot.
    virtual int createBoxAtIndex(std::size_t index) = 0;
    // The live box is reset to its default layers instead.
    virtual void removeBoxByID(int id) = 0;
    virtual void editBoxWithID(int id) = 0;
    // Both ignored while a transition runs; the box then becomes the box being edited too.
    virtual void transTo(int id) = 0;
    virtual void cutTo(int id) = 0;
    virtual int liveBoxID() const = 0;
    virtual int previewBoxID() const = 0;
    // -1 for an empty slot and an index that is not a slot.
    virtual int idAtIndex(std::size_t index) const = 0;
    // -1 for the global box, -2 when no box has the id.
    virtual std::size_t indexById(int id) const = 0;
    // 200 entries, -1 for an empty slot; the global box is not among them.
    virtual std::vector<int> allBoxIDs() const = 0;
    // Box ids by wanted slot, below 0 for an empty slot. Ignored unless it names every box exactly once.
    virtual void setBoxOrder(std::vector<int> const& order) = 0;
    virtual bool canMoveOrSwapLayers(int from, int to) const = 0;
    // `rect` in normalised box coordinates of the receiving box.
    virtual bool moveOrSwapLayers(int from, int to, QRectF const& rect) = 0;
    virtual transition::Transition* transition() = 0;
    virtual paint::PaintToolSettings* paintTools() = 0;
    virtual BoxSelection* overlayBoxSelection() = 0;
    // The last composed live frame; empty before the first.
    virtual std::shared_ptr<media::ImageSample> currentLiveFrame() const = 0;
    virtual IBox* globalBox() = 0;
    virtual ObjectController* objectController() const = 0;
    virtual mouse::IMouseManager* mouseManager() const = 0;

signals:
    // Before the final compaction of a load.
    void loadedFromSettings();
    void liveBoxChanged(int id);
    void previewBoxChanged(int id);
    // The index given to the creation, before the box is compacted into its slot.
    void newBoxCreated(int id, std::size_t index);
    // Before the box is destroyed.
    void boxRemoved(int id, std::size_t index);
    void boxOrderChanged();
    // Video thread.
    void liveFrameRendered();
    void boxCountChanged();
};

} // namespace core::video::box
