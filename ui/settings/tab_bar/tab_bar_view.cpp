/*
 * Stacks a header, a content container and a bottom row into one settings page, and lets the
 * content and the bottom panel be swapped while the page lives. Impl builds the fixed parts once;
 * the two setters first detach what was there, then adopt the new widget. Requests from the
 * content arrive through queued connections, one ending at the scroll area, the other leaving as
 * backRequested. Content and bottom panel are held by QPointer, so one that is deleted elsewhere
 * reads as null here.
 */
#include "ui/settings/tab_bar/tab_bar_view.h"

#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/view_widget.h"

#include <QHBoxLayout>
#include <QMetaType>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::settings::tab_bar {

namespace {

// Gives the widget to its new parent, keeping it hidden only when its owner hid it on purpose.
void adoptSettingsPart(QWidget* widget, QWidget* parent)
{
    // A widget that was never shown also reports isHidden, so the attribute is needed to tell a
    // deliberate hide from a fresh widget. The test has to come before setParent, which hides the
    // widget itself.
    bool const keptHidden = widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden();
    widget->setParent(parent);
    if (!keptHidden)
        widget->show();
}

} // namespace

using ui::containers::scrolling::ScrollArea;
using ui::controls::SimpleColoredWidget;

class View::Impl : public QObject
{
public:
    Impl(View* owner, bool scrollable)
        : owner(owner), header(new Header(owner)), container(new SimpleColoredWidget),
          column(new QVBoxLayout(container)), bottomRow(new QHBoxLayout)
    {
        using namespace ui::common::types;
        // A queued call stores its arguments by meta type, so the pointer type is registered
        // before setWidget makes the connection to needShowWidget.
        qRegisterMetaType<QWidget*>("QWidget*");
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        if (scrollable) {
            scroll = ScrollArea::createDefault(owner);
            scroll->setScrollBarHiddable(true);
            scroll->setScrollThickness(6_dpx, 6_dpx);
            if (QLayout* const own = scroll->layout())
                own->setContentsMargins(0, 0, 0, 0);
            scroll->setWidget(container);
        } else {
            container->setParent(owner);
        }
        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(header);
        if (scroll)
            layout->addWidget(scroll, 1);
        else
            layout->addWidget(container, 1);
        bottomRow->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(bottomRow);

        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        // The signal reports later changes only, so the first colours are set by hand.
        onThemeChanged();
    }

    void onThemeChanged()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        QColor const fill = theme->backgroundLight();
        header->setColor(fill);
        container->setColor(fill);
        if (bottom)
            bottom->setColor(fill);
    }

    void needShowWidget(QWidget* target)
    {
        if (scroll && target)
            scroll->autoScrollToWidget(target);
    }

    View* const owner;
    Header* const header;
    SimpleColoredWidget* const container;
    QVBoxLayout* const column;
    QHBoxLayout* const bottomRow;
    ScrollArea* scroll = nullptr;
    QPointer<ViewWidget> content;
    QPointer<SimpleColoredWidget> bottom;
    // Kept so that setWidget can cut these links: replaced content lives on and could otherwise
    // still scroll or leave this page.
    QMetaObject::Connection scrollLink;
    QMetaObject::Connection backLink;
};

View::View(bool scrollable) : QWidget(nullptr), d(std::make_unique<Impl>(this, scrollable)) {}

View::~View() = default;

Header* View::header() const
{
    return d->header;
}

ViewWidget* View::widget() const
{
    return d->content;
}

SimpleColoredWidget* View::bottomWidget() const
{
    return d->bottom;
}

bool View::isScrollable() const
{
    return d->scroll != nullptr;
}

void View::setWidget(ViewWidget* widget)
{
    // Runs for a null argument too. Passing the current content again takes it out and puts it
    // back.
    if (d->content) {
        d->column->removeWidget(d->content);
        d->content->setParent(nullptr);
        disconnect(d->scrollLink);
        disconnect(d->backLink);
        d->content = nullptr;
    }
    if (!widget)
        return;
    d->content = widget;
    adoptSettingsPart(widget, d->container);
    d->column->addWidget(widget);
    // Queued: the content's request reaches the view after the code that made it has returned.
    d->scrollLink =
        connect(widget, &ViewWidget::needShowWidgetToUser, d.get(), &Impl::needShowWidget, Qt::QueuedConnection);
    d->backLink = connect(widget, &ViewWidget::backRequested, this, &View::backRequested, Qt::QueuedConnection);
    d->onThemeChanged();
}

void View::setBottomWidget(SimpleColoredWidget* widget)
{
    if (d->bottom) {
        d->bottomRow->removeWidget(d->bottom);
        d->bottom->setParent(nullptr);
        d->bottom = nullptr;
    }
    if (!widget)
        return;
    d->bottom = widget;
    // The parent is the view, not the container, so the panel stays in place while the content
    // scrolls.
    adoptSettingsPart(widget, this);
    d->bottomRow->addWidget(widget);
    // Gives the new panel the page's fill now instead of at the next theme change.
    d->onThemeChanged();
}

} // namespace ui::settings::tab_bar

#include "moc_tab_bar_view.cpp"
