/*
 * Stacks the tool panels in a column inside a scroll area, with a coloured filler taking the
 * height left under them. Impl builds everything in its constructor and afterwards reacts only to
 * theme changes. The panels are made by properties_panels and belong to the content widget through
 * its layout.
 */
#include "ui/main/tools_widget.h"

#include "core/facade/facades.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/main/properties_panels.h"

#include <QVBoxLayout>

namespace ui::main {

namespace {

// Each step from the feature manager to the hidden features may give null, and null counts as not
// hidden, so the playlist goes only when the features explicitly say so.
bool videoPlaylistHidden()
{
    core::feature::FeatureManager* const features = core::feature::manager();
    auto const ui = features ? features->uiFeatureManager() : nullptr;
    core::feature::IHiddenFeatures const* const hidden = ui ? ui->hiddenFeatures() : nullptr;
    return hidden && hidden->hideVideoPlaylist();
}

} // namespace

class ToolsWidget::Impl : public QObject
{
public:
    Impl(ToolsWidget* owner, core::facade::Facades* root, Services const& services) : core(root), owner(owner)
    {
        content = new QWidget;
        content->setObjectName(QStringLiteral("toolsListContent"));
        layerSettings = properties_panels::makeLayerSettingsPanel(root, content);
        if (!videoPlaylistHidden())
            playerSettings = properties_panels::makePlayerSettingsPanel(root, services, content);
        colorAdjust = properties_panels::makeColorAdjustPanel(root, services, content);
        virtualBackground = properties_panels::makeVirtualBackgroundExpandablePanel(root, content);
        filler = new controls::SimpleColoredWidget(content);
        filler->setObjectName(QStringLiteral("toolsListFiller"));

        auto* const column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(int(1_dpy));
        // playerSettings is null when the playlist is hidden, and is skipped. Stretch 0 here
        // against the filler's 1 sends surplus height to the filler instead of pulling the panels
        // apart.
        for (QWidget* const panel : {layerSettings, playerSettings, colorAdjust, virtualBackground})
            if (panel)
                column->addWidget(panel, 0);
        column->addWidget(filler, 1);

        scrollArea = containers::scrolling::ScrollArea::createDefault(owner);
        scrollArea->setStretchingWidget(true);
        scrollArea->setWidget(content);
        auto* const outer = new QVBoxLayout(owner);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scrollArea);

        // Impl is the receiver, so the connection ends with it and the captured pointer cannot
        // outlive it. The queued call runs after the theme change has been announced to everyone.
        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(
                manager, &common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); },
                Qt::QueuedConnection);
        // The signal only tells of later changes, so the filler gets its first colour here.
        updateTheme();
    }

    void updateTheme()
    {
        if (auto const theme = common::currentTheme())
            filler->setColor(theme->backgroundLight());
    }

    core::facade::Facades* const core;
    ToolsWidget* const owner;
    containers::scrolling::ScrollArea* scrollArea = nullptr;
    QWidget* content = nullptr;
    QWidget* layerSettings = nullptr;
    // Null when the video playlist is hidden.
    QWidget* playerSettings = nullptr;
    QWidget* colorAdjust = nullptr;
    QWidget* virtualBackground = nullptr;
    // The ground under the last tool, down to the bottom of the list.
    controls::SimpleColoredWidget* filler = nullptr;
};

// Passes on an empty set of services, which is what the panels then receive.
ToolsWidget::ToolsWidget(core::facade::Facades* core, QWidget* parent) : ToolsWidget(core, Services{}, parent) {}

ToolsWidget::ToolsWidget(core::facade::Facades* core, Services const& services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, services))
{}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
ToolsWidget::~ToolsWidget() = default;

} // namespace ui::main

#include "moc_tools_widget.cpp"
