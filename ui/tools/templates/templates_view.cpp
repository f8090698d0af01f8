/*
 * Builds the templates page and joins it to its presenter. Clicks on the filter row, the tiles and
 * the apply button go straight to the presenter's slots; its answers come back through the
 * ITemplatesView overrides, which pass them on to the child widgets and keep no state of their
 * own. The presenter is made after the widgets and destroyed before them, because it may call into
 * them at any point of its life. Loading waits until the page is shown.
 */
#include "ui/tools/templates/templates_view.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/templates/group_widgets.h"
#include "ui/tools/templates/templates_filter_control.h"
#include "ui/tools/templates/templates_presenter.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ui::tools::templates {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

} // namespace

class TemplatesView::Impl : public ui::WidgetImplBase, public ITemplatesView
{
public:
    // Members are initialised in the order of their declaration, so applyPanel has to stay
    // declared before the separator and the button that take it as their parent.
    Impl(TemplatesView* owner, core::facade::Facades* facades, ui::Application* application)
        : owner(owner), title(new ui::controls::PlainText(owner)), filters(new TemplatesFilterControl(owner)),
          topSeparator(new ui::controls::Separator(owner)),
          scroll(ui::containers::scrolling::ScrollArea::createDefault(owner)), groups(new GroupListWidget),
          applyPanel(new QWidget(owner)), applySeparator(new ui::controls::Separator(applyPanel)),
          applyButton(new ui::controls::FlatButton(applyPanel, ui::controls::FlatButton::Accent))
    {
        auto* const titleRow = new QHBoxLayout;
        titleRow->setContentsMargins(int(DPIX(16)), int(DPIY(16)), int(DPIX(16)), int(DPIY(16)));
        titleRow->setSpacing(0);
        titleRow->addWidget(title);

        topSeparator->setFixedHeight(int(DPIY(1)));
        scroll->setStretchingWidget(true);
        scroll->setWidget(groups);

        // Before scaling, 47 less the separator's 1 and the two margins of 8 leaves 30 for the
        // button.
        applyPanel->setFixedHeight(int(DPIY(47)));
        // Hidden by hand, because the presenter reports the strip's visibility only when the
        // selection changes, and it starts with none.
        applyPanel->hide();
        auto* const applyLayout = new QVBoxLayout(applyPanel);
        applyLayout->setContentsMargins(0, 0, 0, 0);
        applyLayout->setSpacing(0);
        applySeparator->setFixedHeight(int(DPIY(1)));
        applyLayout->addWidget(applySeparator);
        auto* const buttonRow = new QHBoxLayout;
        buttonRow->setContentsMargins(int(DPIX(16)), int(DPIY(8)), int(DPIX(16)), int(DPIY(8)));
        buttonRow->setSpacing(0);
        buttonRow->addWidget(applyButton, 1);
        applyLayout->addLayout(buttonRow);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addLayout(titleRow);
        layout->addWidget(filters);
        layout->addWidget(topSeparator);
        // The only row with a stretch: it takes the spare height, and gives some up when the apply
        // strip appears.
        layout->addWidget(scroll, 1);
        layout->addWidget(applyPanel);

        // The presenter's constructor already calls setKnownFilters() and setState() on this
        // object, so filters and groups must exist by now. The member itself is still null during
        // those calls, so the overrides must not use it.
        presenter = std::make_unique<TemplatesPresenter>(facades, application, this);
        // The presenter is the receiver of these connections, so they end when it is destroyed.
        connect(filters, &TemplatesFilterControl::filterTriggered, presenter.get(), &TemplatesPresenter::selectFilter);
        connect(groups, &GroupListWidget::templateClicked, presenter.get(), &TemplatesPresenter::selectTemplate);
        connect(applyButton, &ui::controls::FlatButton::clicked, presenter.get(),
                &TemplatesPresenter::applySelectedTemplate);
        updateTheme();
        retranslateUI();
    }

    // The child widgets are deleted later, by the QWidget base of the owner. The presenter
    // therefore goes while all it can call is still alive, and no click reaches it during the rest
    // of the teardown.
    ~Impl() override { presenter.reset(); }

    void retranslateUI() override
    {
        title->setText(QCoreApplication::translate("Mix", "Templates"));
        applyButton->setText(QCoreApplication::translate("TemplatesPanel", "Apply Template"));
    }

    void updateTheme() override
    {
        // Without a theme the colours and the font stay as they were.
        if (auto const theme = currentTheme()) {
            topSeparator->setFillColor(theme->backgroundDark());
            applySeparator->setFillColor(theme->backgroundDark());
            title->setFont(theme->titleFont());
            title->setTextColor(theme->text().hover(0));
        }
        owner->update();
    }

    void setState(TemplatesGroupList const& state) override { groups->setState(state); }
    void setKnownFilters(QStringList const& names) override { filters->setKnownFilters(names); }
    void setSelectedFilter(QString const& name) override { filters->setSelectedFilter(name); }
    void setSelectedTemplate(TemplateInfo const& info) override { groups->setSelectedTemplate(info); }
    void setApplyPanelVisible(bool visible) override { applyPanel->setVisible(visible); }

    TemplatesView* const owner;
    ui::controls::PlainText* const title;
    TemplatesFilterControl* const filters;
    ui::controls::Separator* const topSeparator;
    ui::containers::scrolling::ScrollArea* const scroll;
    GroupListWidget* const groups;
    QWidget* const applyPanel;
    ui::controls::Separator* const applySeparator;
    ui::controls::FlatButton* const applyButton;
    std::unique_ptr<TemplatesPresenter> presenter;
};

TemplatesView::TemplatesView(core::facade::Facades* facades, ui::Application* application, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, facades, application))
{}

TemplatesView::~TemplatesView() = default;

// This and the accessors below hand out widgets the view keeps; callers must not delete them or
// use them after the view.
TemplatesFilterControl* TemplatesView::filterControl() const
{
    return d->filters;
}

GroupListWidget* TemplatesView::groupList() const
{
    return d->groups;
}

QWidget* TemplatesView::applyPanel() const
{
    return d->applyPanel;
}

ui::controls::FlatButton* TemplatesView::applyButton() const
{
    return d->applyButton;
}

void TemplatesView::showEvent(QShowEvent* event)
{
    // Runs at every show, which is harmless as only the first call starts the look. The templates
    // found arrive later through the presenter, not from this call.
    d->presenter->loadTemplates();
    QWidget::showEvent(event);
}

void TemplatesView::paintEvent(QPaintEvent* event)
{
    if (auto const theme = d->currentTheme()) {
        QPainter painter(this);
        // Only the exposed part is filled. The theme is read anew at each paint, so the update()
        // in updateTheme() is enough to change the background.
        painter.fillRect(event->rect(), theme->backgroundLight());
    }
}

} // namespace ui::tools::templates

#include "moc_templates_view.cpp"
