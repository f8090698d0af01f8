#include "ui/main/empty_video_preset.h"

#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "ui/application.h"
#include "ui/coach_popups/coach_popup_manager.h"
#include "ui/coach_popups/coach_popup_registrator.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/presets/video_box_menu_builder.h"
#include "ui/tools/presets/video_preset_header.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace ui::main {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

} // namespace

class EmptyVideoPreset::Impl : public ui::WidgetImplBase
{
public:
    Impl(EmptyVideoPreset* owner, core::facade::Facades* core, int sceneId, Services const& services)
        : owner(owner), core(core), services(services), scenes(core ? &core->scenes() : nullptr), sceneID(sceneId)
    {
        owner->setMinimumHeight(int(DPIY(160)));
        // The prompt's own "Add Source" below takes the place of the header's button, and the prompt never
        // reports hovering, so the header's menu button stays out of sight.
        header = new ui::tools::presets::VideoPresetHeader(
            core, sceneId, {ui::tools::presets::VideoPresetType::Live, false}, services, owner);
        templateButton = new ui::controls::FlatButton(QStringLiteral("star"), int(DPIX(10)), QString(), owner,
                                                      ui::controls::FlatButton::Accent);
        templateButton->setFixedHeight(int(DPIY(44)));
        addSourceButton = new ui::controls::FlatButton(QStringLiteral("common_add_plus"), int(DPIX(10)), QString(),
                                                       owner, ui::controls::FlatButton::Second);
        addSourceButton->setFixedHeight(int(DPIY(44)));

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(header);
        auto* const buttons = new QVBoxLayout();
        buttons->setContentsMargins(int(DPIX(17)), 0, int(DPIX(15)), 0);
        buttons->setSpacing(int(DPIX(10)));
        buttons->addWidget(templateButton);
        buttons->addWidget(addSourceButton);
        layout->addLayout(buttons);
        layout->addStretch();

        connect(templateButton, &ui::controls::FlatButton::clicked, owner, &EmptyVideoPreset::templateRequested);
        // Queued: a chosen source gives the scene content, and the scenes page then replaces this prompt, button
        // included; the menu must not run inside the button's own click.
        connect(addSourceButton, &ui::controls::FlatButton::clicked, this, &Impl::showMenu, Qt::QueuedConnection);
        if (scenes)
            connect(scenes, &core::facade::Scenes::renamed, this, &Impl::onRenamed, Qt::QueuedConnection);

        updateHeaderName();
        retranslateUI();
        updateTheme();
        // The first-run hint points at the template button for as long as the prompt exists.
        quickstartHint = std::make_unique<ui::coach_popups::CoachPopupRegistrator>(
            services.application, ui::coach_popups::QuickstartTemplate, templateButton);
    }

    // The main window's tutorial, from the event loop: the window lays the prompt out before the hint is placed
    // beside its button. A prompt hidden again meanwhile shows nothing.
    void startTutorial()
    {
        QTimer::singleShot(0, this, [this] {
            ui::coach_popups::CoachPopupManager* const hints =
                services.application ? services.application->coachPopupManager() : nullptr;
            if (hints && owner->isVisible())
                hints->startTutorialForMainWindow();
        });
    }

    // The scene's create-source menu, under the button; nothing of the prompt is touched once it has closed.
    void showMenu()
    {
        if (!scenes || !scenes->exists(sceneID))
            return;
        ui::tools::presets::VideoBoxMenuBuilder builder(core, services);
        builder.setScene(sceneID);
        builder.setParentWidget(owner);
        builder.execMenu(addSourceButton->mapToGlobal(QPoint(0, addSourceButton->height())));
    }

    void onRenamed(int id)
    {
        if (id == sceneID)
            updateHeaderName();
    }

    void updateHeaderName()
    {
        if (auto const scene = scenes ? scenes->scene(sceneID) : std::nullopt)
            header->setBoxName(scene->name);
    }

    void retranslateUI() override
    {
        templateButton->setText(QCoreApplication::translate("VideoWindow", "Quickstart Template"));
        templateButton->setToolTip(QCoreApplication::translate("VideoWindow", "Show Preset Templates"));
        addSourceButton->setText(QCoreApplication::translate("PlayListTab", "Add Source"));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        owner->color = theme->backgroundLight();
        templateButton->setFont(theme->textFont());
        addSourceButton->setFont(theme->textFont());
        owner->update();
    }

    EmptyVideoPreset* const owner;
    // Not owned; null means no engine.
    core::facade::Facades* const core;
    Services const services;
    core::facade::Scenes* const scenes;
    int const sceneID;
    ui::tools::presets::VideoPresetHeader* header = nullptr;
    ui::controls::FlatButton* templateButton = nullptr;
    ui::controls::FlatButton* addSourceButton = nullptr;
    std::unique_ptr<ui::coach_popups::CoachPopupRegistrator> quickstartHint;
};

EmptyVideoPreset::EmptyVideoPreset(core::facade::Facades* core, int sceneId, Services const& services, QWidget* parent)
    : SimpleColoredWidget(parent), d(new Impl(this, core, sceneId, services))
{}

EmptyVideoPreset::~EmptyVideoPreset()
{
    delete d;
}

QWidget* EmptyVideoPreset::header() const
{
    return d->header;
}

ui::controls::FlatButton* EmptyVideoPreset::templateButton() const
{
    return d->templateButton;
}

ui::controls::FlatButton* EmptyVideoPreset::addSourceButton() const
{
    return d->addSourceButton;
}

void EmptyVideoPreset::showEvent(QShowEvent* event)
{
    SimpleColoredWidget::showEvent(event);
    d->templateButton->setFocus(Qt::OtherFocusReason);
    d->startTutorial();
}

} // namespace ui::main

#include "moc_empty_video_preset.cpp"
