#include "ui/helpers/video_box_watcher.h"

#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/object_controller.h"

namespace ui::helpers {

VideoBoxWatcher::VideoBoxWatcher(core::video::ICore* core) : m_core(core)
{
    core::video::box::ICollection* const collection = m_core ? m_core->boxCollection() : nullptr;
    if (core::video::ObjectController* const controller = collection ? collection->objectController() : nullptr)
        connect(controller, &core::video::ObjectController::selectionChanged, this,
                &VideoBoxWatcher::onSelectionChanged);
}

VideoBoxWatcher::BoxInterface* VideoBoxWatcher::getCurrentBox() const
{
    core::video::box::ICollection* const collection = m_core ? m_core->boxCollection() : nullptr;
    if (!collection)
        return nullptr;
    if (core::video::ObjectController* const controller = collection->objectController())
        if (BoxInterface* const selected = controller->selectedBox())
            return selected;
    return collection->boxByID(collection->previewBoxID());
}

void VideoBoxWatcher::onSelectionChanged()
{
    emit boxChanged(getCurrentBox());
}

} // namespace ui::helpers

#include "moc_video_box_watcher.cpp"
