#include "ui/main/top_tool_bar.h"

#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/video/video_panel.h"

#include <QHBoxLayout>

namespace ui::main {

class TopToolBar::Impl : public QObject
{
public:
    Impl(TopToolBar* owner, core::Core* core)
        : owner(owner), videoPanel(new ui::video::VideoPanel(core, ui::video::VideoPanelConfig{false, true}, owner))
    {
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addSpacing(int(ui::common::types::DPIX(8)));
        layout->addStretch();
        layout->addWidget(videoPanel, 0, Qt::AlignRight | Qt::AlignVCenter);
        connect(videoPanel, &ui::video::VideoPanel::snapshotButtonClicked, owner, &TopToolBar::snapshotButtonClicked);
        if (auto* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        onThemeChanged();
    }

    void onThemeChanged()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        owner->color = theme->backgroundMiddle();
        videoPanel->setColor(theme->backgroundMiddle());
        owner->update();
    }

    TopToolBar* const owner;
    ui::video::VideoPanel* const videoPanel;
};

TopToolBar::TopToolBar(core::Core* core, QWidget* parent) : SimpleColoredWidget(parent), d(new Impl(this, core)) {}

TopToolBar::~TopToolBar()
{
    delete d;
}

QWidget* TopToolBar::videoPanel() const
{
    return d->videoPanel;
}

} // namespace ui::main

#include "moc_top_tool_bar.cpp"
