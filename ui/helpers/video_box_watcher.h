#pragma once

#include <QObject>

namespace core::video {
class ICore;
namespace box {
class IBox;
}
} // namespace core::video

namespace ui::helpers {

// The box (scene) the panels work on: the one that holds the current selection, else the one shown in the
// preview. Reported on every selection change, also when the box stays the same.
class VideoBoxWatcher : public QObject
{
    Q_OBJECT

public:
    using BoxInterface = core::video::box::IBox;

    // The core is not owned. Nothing is reported until the selection first changes.
    explicit VideoBoxWatcher(core::video::ICore* core);

    // Null when there is neither a selection in a box nor a preview box, or the core has no scenes yet.
    BoxInterface* getCurrentBox() const;

signals:
    void boxChanged(BoxInterface* box);

public slots:
    void onSelectionChanged();

private:
    core::video::ICore* m_core;
};

} // namespace ui::helpers
