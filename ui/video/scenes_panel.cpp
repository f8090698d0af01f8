/*
 * Puts the scene strip on a themed background and binds five hotkeys to the scenes facade. A
 * hotkey's trigger runs a slot of the Impl, which works out its target from the preview scene and
 * the slot order at that moment and hands it to the facade, so no scene id is kept here between
 * key presses. The build step runs from the panel's constructor, once the Impl exists.
 */
#include "ui/video/scenes_panel.h"

#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "ui/common/theme/theme.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/video/box_collection.h"

#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace ui::video {

// With ids {3, -1, 7}, next from 3 gives 7, and next from 7 runs past the end and wraps to 3.
// Previous from 3 reaches candidate -1 and wraps to 7.
int neighbourBoxID(std::vector<int> const& ids, int current, bool next)
{
    // Empty slots go first, so that a step counts scenes and cannot land on a gap between them.
    std::vector<int> scenes;
    std::copy_if(ids.begin(), ids.end(), std::back_inserter(scenes), [](int id) { return id >= 0; });
    if (scenes.empty())
        return -1;
    auto const found = std::find(scenes.begin(), scenes.end(), current);
    int candidate = 0;
    // An unknown current id gets a candidate that the range checks below turn into the right end:
    // 0 is the first scene, and -2, like any negative value, becomes the last.
    if (found != scenes.end())
        candidate = int(found - scenes.begin()) + (next ? 1 : -1);
    else
        candidate = next ? 0 : -2;
    if (candidate < 0)
        return scenes.back();
    if (candidate >= int(scenes.size()))
        return scenes.front();
    return scenes[std::size_t(candidate)];
}

class ScenesPanel::Impl : public ui::WidgetImplBase
{
public:
    Impl(ScenesPanel* owner, core::facade::Facades* core, Services const& services)
        : owner(owner), core(core), services(services), scenes(core ? &core->scenes() : nullptr),
          cutPrev(services.shortcuts, ui::shortcuts::AppShortcut::cut_to_prev_next_video_box, 0),
          cutNext(services.shortcuts, ui::shortcuts::AppShortcut::cut_to_prev_next_video_box, 1),
          transPrev(services.shortcuts, ui::shortcuts::AppShortcut::trans_to_prev_next_video_box, 0),
          transNext(services.shortcuts, ui::shortcuts::AppShortcut::trans_to_prev_next_video_box, 1),
          muteCurrent(services.shortcuts, ui::shortcuts::AppShortcut::mute_unmute_current_video_box, 0)
    {}

    void build()
    {
        background = new ui::controls::SimpleColoredWidget(owner);
        // Created without a parent; adding it to the inner layout makes it a child of the
        // background, which then owns it.
        strip = new BoxCollection(core, services);

        auto* const outer = new QVBoxLayout(owner);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addWidget(background);
        auto* const inner = new QVBoxLayout(background);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(strip);

        // Comes after the widgets are made, because updateTheme() uses the background.
        retranslateUI();
        updateTheme();

        connect(&cutPrev, &ui::shortcuts::Shortcut::triggered, this, &Impl::cutToPrevVideoBox);
        connect(&cutNext, &ui::shortcuts::Shortcut::triggered, this, &Impl::cutToNextVideoBox);
        connect(&transPrev, &ui::shortcuts::Shortcut::triggered, this, &Impl::transToPrevVideoBox);
        connect(&transNext, &ui::shortcuts::Shortcut::triggered, this, &Impl::transToNextVideoBox);
        connect(&muteCurrent, &ui::shortcuts::Shortcut::triggered, this, &Impl::muteUnmuteCurrentVideoBox);
    }

    void updateTheme() override
    {
        if (auto const theme = currentTheme())
            background->setColor(theme->backgroundMiddle());
    }

    // Steps from the preview scene, and gives -1 when there are no scenes.
    int neighbour(bool next) const { return neighbourBoxID(scenes->slotIDs(), scenes->previewID(), next); }

    void cutToPrevVideoBox() { scenes->cutTo(neighbour(false)); }
    void cutToNextVideoBox() { scenes->cutTo(neighbour(true)); }
    void transToPrevVideoBox() { scenes->transTo(neighbour(false)); }
    void transToNextVideoBox() { scenes->transTo(neighbour(true)); }

    void muteUnmuteCurrentVideoBox()
    {
        int const id = scenes->previewID();
        // The preview id may have no scene behind it; then nothing is toggled.
        if (auto const scene = scenes->scene(id))
            scenes->setMuted(id, !scene->muted);
    }

    ScenesPanel* const owner;
    core::facade::Facades* const core;
    Services const services;
    core::facade::Scenes* const scenes;
    // The strip's background; the panel sets its colour from the theme.
    ui::controls::SimpleColoredWidget* background = nullptr;
    BoxCollection* strip = nullptr;
    // The shortcuts are members, so their bindings last as long as the Impl, whether or not the
    // panel is visible.
    ui::shortcuts::Shortcut cutPrev;
    ui::shortcuts::Shortcut cutNext;
    ui::shortcuts::Shortcut transPrev;
    ui::shortcuts::Shortcut transNext;
    ui::shortcuts::Shortcut muteCurrent;
};

ScenesPanel::ScenesPanel(core::facade::Facades* core, Services const& services, QWidget* parent)
    : QWidget(parent), d(new Impl(this, core, services))
{
    d->build();
}

ScenesPanel::~ScenesPanel()
{
    delete d;
}

} // namespace ui::video

#include "moc_scenes_panel.cpp"
