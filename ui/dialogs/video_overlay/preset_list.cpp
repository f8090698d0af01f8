/*
 * Shows a title over a scrolled column of scene tiles and rebuilds the whole column when the
 * scenes change. The scenes' signals lead through queued connections to one function, which drops
 * the old tiles, makes one per slot and has the scroll area measure its content again. Tiles are
 * addressed by slot index and not by scene, which is why a reorder also needs a rebuild.
 */
#include "ui/dialogs/video_overlay/preset_list.h"

#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/video/box.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::dialogs::video_overlay {

namespace {

// The main strip's tiles already answer the scene hot keys; the list's tiles take none, or each key would cut twice.
ui::Services withoutSceneKeys(ui::Services services)
{
    // The argument is a copy, so the caller's services keep their shortcuts.
    services.shortcuts = nullptr;
    return services;
}

} // namespace

class PresetList::Impl : public ui::WidgetImplBase
{
public:
    // The changed services are stored as a member because every rebuild hands them to the new
    // tiles.
    Impl(PresetList* owner, core::facade::Facades* core, ui::Services const& services)
        : owner(owner), core(core), services(withoutSceneKeys(services))
    {
        if (core)
            scenes = &core->scenes();
        title = new ui::controls::PlainText(owner);
        title->setObjectName(QStringLiteral("presetListTitle"));

        content = new QWidget;
        column = new QVBoxLayout(content);
        // The margin below the last tile equals the spacing, so each tile takes 86 + 8 points:
        // three tiles make a column of 282.
        column->setContentsMargins(0, 0, 0, 8_dpy);
        column->setSpacing(8_dpy);
        column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        scroll = ui::containers::scrolling::ScrollArea::createDefault(owner);
        scroll->setObjectName(QStringLiteral("presetListScroll"));
        scroll->setWidget(content);
        scroll->setScrollingSpeedMultiplier(1.2);
        scroll->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
        scroll->setScrollThickness(6_dpx, 6_dpx);
        scroll->setScrollPadding(2_dpx);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(12_dpx, 12_dpx, 0, 12_dpy);
        layout->setSpacing(8_dpy);
        layout->addWidget(title);
        layout->addWidget(scroll, 1);

        if (scenes) {
            // Each change is seen once it is whole; the scenes' own slots may still move within it.
            for (auto const signal : {&core::facade::Scenes::orderChanged, &core::facade::Scenes::reloaded})
                connect(scenes, signal, this, &Impl::rebuild, Qt::QueuedConnection);
            // Connected apart from the loop, whose list can only hold signals of one type. The
            // slot takes no arguments, so whatever these signals carry is dropped.
            connect(scenes, &core::facade::Scenes::added, this, &Impl::rebuild, Qt::QueuedConnection);
            connect(scenes, &core::facade::Scenes::removed, this, &Impl::rebuild, Qt::QueuedConnection);
        }
        retranslateUI();
        updateTheme();
        rebuild();
    }

    // Starts from nothing each time, so several queued calls in a row still end with the right
    // column.
    void rebuild()
    {
        // The tile leaves the column and the screen at once, but its deletion waits for the event
        // loop, so a tile with a handler still running is not destroyed under it.
        for (ui::video::Box* const tile : tiles) {
            column->removeWidget(tile);
            tile->hide();
            tile->deleteLater();
        }
        tiles.clear();
        ++rebuilds;
        // The pointer is null without facades and once the scenes are gone; both give an empty
        // column.
        int const count = scenes ? scenes->tileCount() : 0;
        for (int i = 0; i < count; ++i) {
            auto* const tile = new ui::video::Box(i, core, services, content);
            tile->setFixedSize(156_dpx, 86_dpy);
            tiles.append(tile);
            column->addWidget(tile);
            // A child made after its parent became visible starts hidden, so it is shown
            // explicitly.
            tile->show();
        }
        // Comes last, when the column holds its final set of tiles.
        scroll->updateScrollArea();
    }

    void retranslateUI() override { title->setText(QCoreApplication::translate("SettingsDialog", "Presets")); }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        title->setFont(theme->titleFont());
        title->setTextColor(theme->text().normal(0));
    }

    PresetList* const owner;
    core::facade::Facades* const core;
    ui::Services const services;
    // Clears itself when the scenes are destroyed, so a rebuild still in the queue finds null and
    // not a dangling pointer.
    QPointer<core::facade::Scenes> scenes;
    ui::controls::PlainText* title = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
    QList<ui::video::Box*> tiles;
    // Counts the build in the constructor too, so it is 1 for a fresh list.
    int rebuilds = 0;
};

PresetList::PresetList(core::facade::Facades* core, ui::Services const& services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, services))
{}

PresetList::~PresetList() = default;

// The pointers hold until the next rebuild, which schedules these tiles for deletion.
QList<ui::video::Box*> PresetList::tiles() const
{
    return d->tiles;
}

int PresetList::rebuildCount() const
{
    return d->rebuilds;
}

} // namespace ui::dialogs::video_overlay

#include "moc_preset_list.cpp"
