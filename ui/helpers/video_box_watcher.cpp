/*
 * Turns each selection change into a scene ID, worked out afresh from the facades on each call, so
 * no stored scene can go stale.
 */
#include "ui/helpers/video_box_watcher.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"

namespace ui::helpers {

VideoBoxWatcher::VideoBoxWatcher(core::facade::Facades* core) : m_core(core)
{
    if (m_core)
        connect(&m_core->layers(), &core::facade::Layers::selectionChanged, this, &VideoBoxWatcher::onSelectionChanged);
}

int VideoBoxWatcher::currentScene() const
{
    if (!m_core)
        return -1;
    int const selected = m_core->layers().selectedScene();
    // 0 is accepted as a scene ID here; only negative values mean no selection.
    if (selected >= 0)
        return selected;
    int const previewed = m_core->scenes().previewID();
    // The preview's ID is passed on only if that scene exists.
    return m_core->scenes().exists(previewed) ? previewed : -1;
}

void VideoBoxWatcher::onSelectionChanged()
{
    emit sceneChanged(currentScene());
}

} // namespace ui::helpers

#include "moc_video_box_watcher.cpp"
