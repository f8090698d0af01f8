#include "ui/video/quality_item.h"

#include "core/facade/settings.h"
#include "libcore/settings/types/resolution.h"
#include "ui/application.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/tabs/combo_tab_button.h"
#include "ui/main/main_window.h"
#include "ui/settings/view_id.h"

#include <QAction>
#include <QCoreApplication>

#include <algorithm>

namespace ui::video {

using core::video::resolution::Type;

QualityItem::QualityItem(controls::tabs::ComboTabButtonText* item, core::facade::Settings* settings,
                         ui::Application* application)
    : owner(item), settings(settings), application(application)
{
    updateFPS();
    updateResolution();
    if (settings) {
        connect(settings, &core::facade::Settings::outputFrameRateChanged, this, &QualityItem::updateFPS);
        connect(settings, &core::facade::Settings::resolutionChanged, this, &QualityItem::updateResolution);
    }
    if (owner)
        connect(owner, &controls::tabs::ComboTabButtonText::showContextContent, this, &QualityItem::showQualityMenu);
}

QualityItem::~QualityItem() = default;

controls::tabs::ComboTabButtonText* QualityItem::item() const
{
    return owner;
}

void QualityItem::updateResolution()
{
    if (!owner || !settings)
        return;
    owner->setMajorText(core::video::resolution::name(settings->resolution()));
    owner->setMinimumWidth(std::max(owner->minimumWidth(), owner->sizeHint().width()));
}

void QualityItem::updateFPS()
{
    if (!owner || !settings)
        return;
    owner->setMinorText(QStringLiteral(" \u2022 ") + QString::number(settings->outputFrameRate()));
    owner->setMinimumWidth(std::max(owner->minimumWidth(), owner->sizeHint().width()));
}

void QualityItem::showQualityMenu()
{
    if (!owner || !settings)
        return;
    auto* const menu = new controls::menu::Menu(nullptr);
    connect(menu, &controls::menu::Menu::hidenByMouseClick, owner,
            &controls::tabs::ComboTabButtonText::contextContentHidden);
    connect(menu, &controls::menu::Menu::triggered, owner, &controls::tabs::ComboTabButtonText::contextContentHidden);

    controls::menu::Menu* const fpsMenu = menu->addMenu(QCoreApplication::translate("Mix", "FPS"));
    int const currentFps = settings->frameRate();
    for (int const fps : settings->allowedFrameRates()) {
        controls::menu::TextAction* const entry = fpsMenu->addAction(QString::number(fps));
        entry->setData(fps);
        if (fps == currentFps)
            entry->setIconPath(QStringLiteral("menu_check"), 0);
        connect(entry, &QAction::triggered, this, &QualityItem::fpsTriggered);
    }

    controls::menu::Menu* const resolutionMenu = menu->addMenu(QCoreApplication::translate("ImageTab", "Resolution"));
    Type const currentType = settings->resolution();
    for (Type const type : settings->enabledResolutions()) {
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
    if (!action || !settings)
        return;
    bool ok = false;
    int const value = action->data().toInt(&ok);
    // The facade refuses a rate it does not allow.
    if (ok)
        settings->setFrameRate(value);
}

void QualityItem::resolutionTriggered()
{
    auto* const action = qobject_cast<QAction*>(sender());
    if (!action || !settings)
        return;
    bool ok = false;
    int const value = action->data().toInt(&ok);
    // The facade refuses a number outside the table and a switched-off size.
    if (ok)
        settings->setResolution(static_cast<Type>(value));
}

void QualityItem::resolutionTriggeredCustomize()
{
    if (!application || !application->window())
        return;
    application->window()->showSettingsDialog(ui::settings::ViewId::video);
}

} // namespace ui::video

#include "moc_quality_item.cpp"
