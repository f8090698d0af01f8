#include "ui/main/top_tool_bar.h"

#include "core/facade/facades.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/services.h"
#include "ui/video/video_panel.h"

#include <QEvent>
#include <QHBoxLayout>

namespace ui::main {

class TopToolBar::Impl : public QObject
{
public:
    Impl(TopToolBar* owner, core::facade::Facades* core, Services const& services)
        : owner(owner),
          videoPanel(new ui::video::VideoPanel(core, ui::video::VideoPanelConfig{false, true}, services, owner))
    {
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addSpacing(leadingSpace());
        layout->addStretch();
        layout->addWidget(videoPanel, 0, Qt::AlignRight | Qt::AlignVCenter);
        connect(videoPanel, &ui::video::VideoPanel::snapshotButtonClicked, owner, &TopToolBar::snapshotButtonClicked);
        if (auto* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        onThemeChanged();
    }

    static int leadingSpace() { return int(ui::common::types::DPIX(8)); }

    // The snapshot caption goes where the bar is narrower than the panel with it, rather than the caption being
    // cut off under its neighbours; it comes back once the bar is wide enough again. The bar's own width decides,
    // not the panel's, which follows the caption.
    void fitPanel() { videoPanel->setCompact(owner->width() - leadingSpace() < videoPanel->captionedWidthHint()); }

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

TopToolBar::TopToolBar(core::facade::Facades* core, Services const& services, QWidget* parent)
    : SimpleColoredWidget(parent), d(new Impl(this, core, services))
{}

TopToolBar::~TopToolBar()
{
    delete d;
    d = nullptr;
}

bool TopToolBar::event(QEvent* event)
{
    bool const handled = SimpleColoredWidget::event(event);
    // Also when the panel's own hint changes (a recording shows its pause and stop buttons).
    if (d && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        d->fitPanel();
    return handled;
}

QWidget* TopToolBar::videoPanel() const
{
    return d->videoPanel;
}

} // namespace ui::main

#include "moc_top_tool_bar.cpp"
