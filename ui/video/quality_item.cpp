#include "ui/video/quality_item.h"

#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"
#include "ui/application.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/tabs/combo_tab_button.h"
#include "ui/main/main_window.h"
#include "ui/settings/view_id.h"

#include <QAction>
#include <QCoreApplication>

#include <algorithm>
#include <cstdint>

namespace ui::video {

using core::video::resolution::Type;

namespace {

core::settings::Video* videoSettings()
{
    core::settings::Settings* const settings = core::settings::globalSettings();
    return settings ? settings->video() : nullptr;
}

} // namespace

QualityItem::QualityItem(controls::tabs::ComboTabButtonText* item, core::video::ICore* videoCore)
    : owner(item), core(videoCore)
{
    updateFPS();
    updateResolution();
    if (core) {
        connect(core, &core::video::ICore::fpsUpdated, this, &QualityItem::updateFPS);
        connect(core, &core::video::ICore::resolutionTypeChanged, this, &QualityItem::updateResolution);
    }
    if (owner)
        connect(owner, &controls::tabs::ComboTabButtonText::showContextContent, this, &QualityItem::showQualityMenu);
}

QualityItem::~QualityItem() = default;

controls::tabs::ComboTabButtonText* QualityItem::item() const
{
    return owner;
}

core::video::ICore* QualityItem::videoCore() const
{
    return core;
}

void QualityItem::updateResolution()
{
    if (!owner || !core)
        return;
    owner->setMajorText(core::video::resolution::name(core->resolutionType()));
    owner->setMinimumWidth(std::max(owner->minimumWidth(), owner->sizeHint().width()));
}

void QualityItem::updateFPS()
{
    if (!owner || !core)
        return;
    owner->setMinorText(QStringLiteral(" \u2022 ") + QString::number(core->fps()));
    owner->setMinimumWidth(std::max(owner->minimumWidth(), owner->sizeHint().width()));
}

void QualityItem::showQualityMenu()
{
    core::settings::Video* const settings = videoSettings();
    if (!owner || !core || !settings)
        return;
    auto* const menu = new controls::menu::Menu(nullptr);
    connect(menu, &controls::menu::Menu::hidenByMouseClick, owner,
            &controls::tabs::ComboTabButtonText::contextContentHidden);
    connect(menu, &controls::menu::Menu::triggered, owner, &controls::tabs::ComboTabButtonText::contextContentHidden);

    controls::menu::Menu* const fpsMenu = menu->addMenu(QCoreApplication::translate("Mix", "FPS"));
    unsigned int const currentFps = settings->fps();
    for (std::uint8_t const fps : settings->allowedFPSList()) {
        controls::menu::TextAction* const entry = fpsMenu->addAction(QString::number(fps));
        entry->setData(static_cast<int>(fps));
        if (fps == currentFps)
            entry->setIconPath(QStringLiteral("menu_check"), 0);
        connect(entry, &QAction::triggered, this, &QualityItem::fpsTriggered);
    }

    controls::menu::Menu* const resolutionMenu = menu->addMenu(QCoreApplication::translate("ImageTab", "Resolution"));
    Type const currentType = core->resolutionType();
    for (Type const type : core::video::resolution::types()) {
        if (!settings->isResolutionEnabled(type))
            continue;
        controls::menu::TextAction* const entry = resolutionMenu->addAction(core::video::resolution::name(type));
        entry->setData(core::video::resolution::typeToInt(type));
        if (type == currentType)
            entry->setIconPath(QStringLiteral("menu_check"), 0);
        connect(entry, &QAction::triggered, this, &QualityItem::resolutionTriggered);
    }
    controls::menu::TextAction* const customize =
        resolutionMenu->addAction(QCoreApplication::translate("Mix", "Customize..."));
    connect(customize, &QAction::triggered, this, &QualityItem::resolutionTriggeredCustomize);

    // The menu's right edge on the item's right edge, its top on the item's bottom.
    QPoint const origin(owner->width() - menu->qMenu()->sizeHint().width(), owner->height());
    menu->exec(owner->mapToGlobal(origin));
    // The item and this object may have gone while the menu ran its own loop: nothing of theirs is touched after
    // it, and the menu, which is ours either way, goes once the loop has unwound.
    menu->deleteLater();
}

void QualityItem::fpsTriggered()
{
    auto* const action = qobject_cast<QAction*>(sender());
    core::settings::Video* const settings = videoSettings();
    if (!action || !settings)
        return;
    bool ok = false;
    int const value = action->data().toInt(&ok);
    if (!ok || value < 0 || value > 255)
        return;
    auto const rate = static_cast<std::uint8_t>(value);
    if (settings->allowedFPSList().contains(rate))
        settings->setFps(rate);
}

void QualityItem::resolutionTriggered()
{
    auto* const action = qobject_cast<QAction*>(sender());
    core::settings::Video* const settings = videoSettings();
    if (!action || !settings || !core)
        return;
    bool ok = false;
    int const value = action->data().toInt(&ok);
    if (!ok)
        return;
    // Only a type of the table: an unknown number would otherwise fall back to the default resolution.
    for (Type const type : core::video::resolution::types()) {
        if (core::video::resolution::typeToInt(type) == value) {
            if (settings->isResolutionEnabled(type))
                core->setResolutionType(type);
            return;
        }
    }
}

void QualityItem::resolutionTriggeredCustomize()
{
    ui::Application* const application = ui::app();
    if (!application || !application->window())
        return;
    application->window()->showSettingsDialog(ui::settings::ViewId::video);
}

} // namespace ui::video

#include "moc_quality_item.cpp"
