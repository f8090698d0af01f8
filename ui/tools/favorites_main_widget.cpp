/*
 * Shows one of two stacked pages: the scrolling list of favourite widgets, or the empty page while
 * the list holds no item. The manager's calls change the list and then record the resulting order
 * in knownOrder; adding and removing also choose the page again. The list reports its order
 * through a queued signal, and a report equal to knownOrder is dropped, so the manager's own
 * changes are not saved back as if the user had made them.
 */
#include "ui/tools/favorites_main_widget.h"

#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/drag_and_drop/container.h"
#include "ui/containers/drag_and_drop/dragable_favorite_wrapper.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/tools/favorites/empty_dummy.h"
#include "ui/tools/favorites_manager.h"

#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ui::tools {

using containers::drag_and_drop::Container;
using containers::drag_and_drop::DragableFavoriteWrapper;

class FavoritesMainWidget::Impl : public QObject
{
public:
    Impl(FavoritesMainWidget* panel, core::facade::Facades* facades) : facades(facades), panel(panel)
    {
        // The list's order reaches the panel queued, also while no manager has registered the type yet.
        qRegisterMetaType<QVector<int>>("QVector<int>");
        pages = new QStackedLayout;
        pages->setContentsMargins(0, 0, 0, 0);

        list = new Container(panel);
        list->setObjectName(QStringLiteral("favoritesList"));
        // Queued, the slot runs after addWidget, removeWidget or setWidgetOrder has returned and
        // updated knownOrder. A direct call in the middle of one would compare with the old order
        // and could save a half-loaded list.
        connect(list, &Container::orderChanged, this, &Impl::orderChanged, Qt::QueuedConnection);

        auto* const column = new QWidget;
        auto* const columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(0);
        // With stretch 0 against 1, the list keeps the height it asks for and the ground takes
        // what remains of the page.
        columnLayout->addWidget(list, 0);
        ground = new controls::SimpleColoredWidget;
        columnLayout->addWidget(ground, 1);

        listPage = containers::scrolling::ScrollArea::createWithThinSlider(panel);
        listPage->setObjectName(QStringLiteral("favoritesListPage"));
        listPage->setStretchingWidget(true);
        listPage->setWidget(column);
        pages->addWidget(listPage);

        emptyPage = new favorites::EmptyDummy;
        emptyPage->setParent(panel);
        emptyPage->setContentsMargins(0, 0, int(common::types::DPIX(2)), 0);
        pages->addWidget(emptyPage);
        panel->setLayout(pages);

        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
        refreshPage();
    }

    void updateTheme()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        // Below the last favourite the list's ground goes on in the colour of the frames around the widgets; the
        // empty page lies on it too.
        ground->setColor(theme->backgroundLight());
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, theme->backgroundLight());
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
    }

    // Has to run after each change in the number of items, since nothing else switches the page.
    void refreshPage()
    {
        // The cast gives both branches one pointer type; the two page classes do not convert to
        // each other.
        pages->setCurrentWidget(list->dragableItemCount() < 1 ? static_cast<QWidget*>(emptyPage) : listPage);
    }

    // The container reports the orders set through setWidgetOrder as well; only a new order is the user's.
    void orderChanged(QVector<int> const& order)
    {
        // With knownOrder {3, 7, 9}, a late report of {3, 7, 9} ends here, while a drag that gives
        // {9, 3, 7} is stored and saved.
        if (order == knownOrder)
            return;
        knownOrder = order;
        if (manager)
            manager->saveWidgets();
    }

    core::facade::Facades* const facades;
    // Becomes null when the manager is destroyed, so a report still queued at that time finds no
    // one to save.
    QPointer<FavoritesManager> manager;
    FavoritesMainWidget* const panel;
    Container* list = nullptr;
    containers::scrolling::ScrollArea* listPage = nullptr;
    favorites::EmptyDummy* emptyPage = nullptr;
    QStackedLayout* pages = nullptr;
    controls::SimpleColoredWidget* ground = nullptr;
    QVector<int> knownOrder;
};

FavoritesMainWidget::FavoritesMainWidget(core::facade::Facades* facades, QWidget* parent)
    : QWidget(parent), d(new Impl(this, facades))
{}

FavoritesMainWidget::~FavoritesMainWidget()
{
    // The Impl has no parent and is deleted here; its connections end with it, before QWidget's
    // destructor deletes the list and the pages.
    delete d;
}

void FavoritesMainWidget::setFavoritesManager(FavoritesManager* manager)
{
    d->manager = manager;
    d->refreshPage();
}

void FavoritesMainWidget::addWidget(DragableFavoriteWrapper* widget)
{
    if (!widget)
        return;
    d->list->addDragable(widget);
    // Read back from the list, which decides itself where the new widget goes.
    d->knownOrder = d->list->getDragableOrder();
    d->refreshPage();
}

void FavoritesMainWidget::removeWidget(WidgetId id)
{
    d->list->deleteDragable(static_cast<int>(id), false, false);
    d->knownOrder = d->list->getDragableOrder();
    d->refreshPage();
}

void FavoritesMainWidget::setWidgetOrder(QVector<int> const& order)
{
    d->list->setDragableOrder(order);
    d->knownOrder = d->list->getDragableOrder();
}

QVector<int> FavoritesMainWidget::getWidgetOrder() const
{
    return d->list->getDragableOrder();
}

int FavoritesMainWidget::widgetCount() const
{
    return d->list->dragableItemCount();
}

bool FavoritesMainWidget::isShowingEmptyPage() const
{
    return d->pages->currentWidget() == d->emptyPage;
}

} // namespace ui::tools

#include "moc_favorites_main_widget.cpp"
