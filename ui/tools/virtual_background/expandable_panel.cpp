/*
 * Keeps a collapsible section in step with the layer's background replacement. The section's
 * signals ask the presenter to turn the replacement on or off; the presenter has Impl as its view,
 * whose changeEnabled builds or drops the content. Inside the content, a watcher supplies the
 * active layer to a second presenter, which serves the card.
 */
#include "ui/tools/virtual_background/expandable_panel.h"

#include "core/facade/facades.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/video_layer_watcher.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/tool_expander.h"
#include "ui/tools/virtual_background/background_preview.h"
#include "ui/tools/virtual_background/background_preview_presenter.h"
#include "ui/tools/virtual_background/error_router.h"
#include "ui/tools/virtual_background/i_enabled_view.h"
#include "ui/tools/virtual_background/replace_background_enabled_presenter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::tools::virtual_background {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

namespace {

// The section's body: the card of the selected layer's background, kept up to date by its presenter.
class ExpandablePanelContent : public QWidget
{
public:
    ExpandablePanelContent(core::facade::Facades* core, QWidget* parent)
        : QWidget(parent), watcher(core), card(new BackgroundPreview(this)), presenter(core, card)
    {
        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(DPIX(16), 0, DPIX(16), DPIY(16));
        layout->addWidget(card);
        connect(card, &BackgroundPreview::clicked, &presenter,
                &BackgroundPreviewPresenter::selectVirtualBackgroundTool);
        // The lambda asks the watcher when it runs, so after several quick changes the card ends
        // on the latest layer.
        connect(
            &watcher, &ui::helpers::VideoLayerWatcher::activeLayerChanged, this,
            [this] { presenter.setLayer(watcher.activeLayer()); }, Qt::QueuedConnection);
        // The signal tells of later changes; the layer already active is handed over here.
        presenter.setLayer(watcher.activeLayer());
    }

    ui::helpers::VideoLayerWatcher watcher;
    BackgroundPreview* const card;
    // Declared last, so it is destroyed before the watcher; the card, a child widget, goes later
    // with the QWidget base.
    BackgroundPreviewPresenter presenter;
};

} // namespace

class ExpandablePanel::Impl : public ui::WidgetImplBase, public IEnabledView
{
public:
    Impl(ExpandablePanel* owner, core::facade::Facades* core)
        : owner(owner), core(core), section(new ToolExpander(true))
    {
        // The presenter does not exist yet. The queued call waits for the event loop, so it runs
        // after the constructor has set it.
        connect(
            section, &ToolExpander::createContent, this, [this] { presenter->setEnabled(true); }, Qt::QueuedConnection);
        connect(
            section, &ToolExpander::removeContent, this, [this] { presenter->setEnabled(false); },
            Qt::QueuedConnection);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(section);
        retranslateUI();
        router = std::make_unique<ErrorRouter>(core ? &core->keying() : nullptr);
        // Made last because it receives this object as its view: the section and the router must
        // be in place before it can call back.
        presenter = std::make_unique<ReplaceBackgroundEnabledPresenter>(router.get(), core, this);
    }
    ~Impl() override
    {
        // The presenter first: it holds the router.
        presenter.reset();
        router.reset();
        // The section still exists here, as the panel's QWidget base deletes it later. If the
        // content is already gone, the pointer is null and this does nothing.
        delete content;
    }

    void retranslateUI() override
    {
        section->setHeaderTitle(QCoreApplication::translate("VirtualBackground", "Replace Background"));
    }

    void changeEnabled(bool enabled) override
    {
        if (enabled) {
            if (!content)
                content = new ExpandablePanelContent(core, section);
            section->setContent(content, true);
            return;
        }
        section->clearContent();
        // deleteLater lets a call still running inside the content finish. Clearing the pointer at
        // once makes a quick switch back on build new content instead of showing the widget about
        // to go.
        if (content)
            content->deleteLater();
        content = nullptr;
    }
    void changeLoadingVisible(bool) override {}

    ExpandablePanel* const owner;
    core::facade::Facades* const core;
    ToolExpander* const section;
    std::unique_ptr<ErrorRouter> router;
    std::unique_ptr<ReplaceBackgroundEnabledPresenter> presenter;
    // Becomes null by itself if the content is deleted elsewhere, for instance by a parent widget.
    QPointer<ExpandablePanelContent> content;
};

ExpandablePanel::ExpandablePanel(core::facade::Facades* core, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core))
{}

ExpandablePanel::~ExpandablePanel() = default;

BackgroundPreview* ExpandablePanel::preview() const
{
    return d->content ? d->content->card : nullptr;
}

} // namespace ui::tools::virtual_background
