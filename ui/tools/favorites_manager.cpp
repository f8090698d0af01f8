/*
 * Keeps one list of guarded widget pointers in step with the panel and with the stored value. A
 * widget's status signal arrives queued, adds or removes the tool, and is followed by a save that
 * takes the order from the panel while it exists. Loading goes the other way: stored numbers
 * become tool ids, each id gets its widget, and the stored order is applied to the panel at the
 * end.
 */
#include "ui/tools/favorites_manager.h"

#include "libcore/log/log_wrapper.h"
#include "ui/containers/drag_and_drop/dragable_favorite_wrapper.h"
#include "ui/tools/favorites_main_widget.h"
#include "ui/tools/widget_factory.h"

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QVariant>

#include <limits>

namespace ui::tools {

namespace {

constexpr vz::log::Channel favoritesLog = vz::log::Channel::Ui;

QString const favoritesField = QStringLiteral("favorites");

using containers::drag_and_drop::DragableFavoriteWrapper;

// The function-local static makes the registration run once, however many managers are made. The
// stream operators let a QVariant holding a QVector<int> pass through a QDataStream.
void registerMetaTypes()
{
    static bool const registered = [] {
        qRegisterMetaType<QVector<int>>("QVector<int>");
        qRegisterMetaTypeStreamOperators<QVector<int>>("QVector<int>");
        registerWidgetIdMetaType();
        return true;
    }();
    (void)registered;
}

// A stored number names a tool when it is one byte, read signed or unsigned, and not the no-tool value. A number
// outside a byte would otherwise alias a tool (266 would read as 10).
bool toolOfStored(int value, WidgetId& id)
{
    // Accepts -128 to 255. A tool numbered 200 may be stored as 200 or as -56, since the cast to
    // quint8 turns -56 into 256 - 56 = 200.
    if (value < std::numeric_limits<qint8>::min() || value > std::numeric_limits<quint8>::max())
        return false;
    id = static_cast<WidgetId>(static_cast<quint8>(value));
    return id != WidgetId::noWidget;
}

} // namespace

struct FavoritesManager::Impl
{
    Impl(core::facade::Facades* facades, FavoritesManager* manager, FavoritesMainWidget* view)
        : facades(facades), manager(manager), view(view)
    {}

    DragableFavoriteWrapper* find(WidgetId id) const
    {
        for (DragableFavoriteWrapper* const widget : widgets)
            if (widget && widget->widgetId() == id)
                return widget;
        return nullptr;
    }

    void add(WidgetId id)
    {
        // A tool that already has its widget is left alone, which keeps one widget per tool even
        // when the stored list names it twice.
        if (id == WidgetId::noWidget || find(id))
            return;
        QWidget* const made = WidgetFactory::createWidget(id, facades);
        if (!made)
            return;
        // The list places its items by their own tool id: a widget that is not a favourite frame of this very tool
        // would take another tool's place or a number of its own, which the stored order could not name.
        auto* const widget = qobject_cast<DragableFavoriteWrapper*>(made);
        if (!widget || widget->widgetId() != id) {
            VZ_LOG(P7::Warning, favoritesLog) << "The widget made for the favourite tool " << int(id)
                                              << " is no favourite frame of that tool; it is left out";
            delete made;
            return;
        }
        widgets.append(widget);
        // Set before the connection is made, so a status signal caused by this call does not come
        // back to the manager as a change by the user.
        widget->setFavoriteStatus(true);
        // Queued because unstarring ends in remove(), which deletes the widget at once; a direct
        // call would destroy it while it is still emitting.
        QObject::connect(widget, &DragableFavoriteWrapper::favouriteStatusChanged, manager,
                         &FavoritesManager::onWidgetFavouriteStatusChanged, Qt::QueuedConnection);
        if (view)
            view->addWidget(widget);
    }

    // Out of the panel and deleted; false when the tool was no favourite.
    bool remove(WidgetId id)
    {
        DragableFavoriteWrapper* const widget = find(id);
        if (!widget)
            return false;
        // The panel lets go of the widget while it still exists. The delete below also discards a
        // deferred deletion posted for it, as Qt drops the pending events of a destroyed object.
        if (view)
            view->removeWidget(id);
        widgets.removeAll(widget);
        delete widget;
        return true;
    }

    // Pointers to widgets deleted elsewhere have become null; this drops those entries.
    void forgetDeleted() { widgets.removeAll(nullptr); }

    core::facade::Facades* const facades;
    FavoritesManager* const manager;
    // Guarded: a widget goes with the panel when the panel goes first.
    QList<QPointer<DragableFavoriteWrapper>> widgets;
    QPointer<FavoritesMainWidget> const view;
};

FavoritesManager::FavoritesManager(core::facade::Facades* facades, FavoritesMainWidget* view, QObject* parent)
    : QObject(parent), d(new Impl(facades, this, view))
{
    registerMetaTypes();
    if (view)
        view->setFavoritesManager(this);
}

FavoritesManager::~FavoritesManager()
{
    d->forgetDeleted();
    // Loops over a copy, because remove() takes entries out of d->widgets.
    for (QPointer<DragableFavoriteWrapper> const& widget : QList<QPointer<DragableFavoriteWrapper>>(d->widgets))
        if (widget)
            d->remove(widget->widgetId());
    if (d->view)
        d->view->setFavoritesManager(nullptr);
    delete d;
}

bool FavoritesManager::isWidgetFavorited(WidgetId id) const
{
    return d->find(id) != nullptr;
}

QVector<int> FavoritesManager::favorites() const
{
    // The user's dragging changes the order in the panel alone; d->widgets stays in the order of
    // adding and serves when the panel is gone.
    if (d->view)
        return d->view->getWidgetOrder();
    QVector<int> ids;
    for (DragableFavoriteWrapper* const widget : d->widgets)
        if (widget)
            ids.append(static_cast<int>(widget->widgetId()));
    return ids;
}

bool FavoritesManager::saveWidgets()
{
    d->forgetDeleted();
    return setValue(favoritesField, QVariant::fromValue(favorites()));
}

// Starring a tool that is already a favourite adds nothing but still saves. The removal signal
// goes out just for a tool that was a favourite, and before the new value is written.
void FavoritesManager::onWidgetFavouriteStatusChanged(WidgetId id, bool newStatus)
{
    d->forgetDeleted();
    if (newStatus) {
        d->add(id);
    } else if (d->remove(id)) {
        emit widgetRemovedFromFavourites(id);
    }
    saveWidgets();
}

void FavoritesManager::loadFromSettings()
{
    d->forgetDeleted();
    bool found = false;
    QVariant const stored = getValue(favoritesField, QVariant(), &found);
    QVector<int> ids;
    // With nothing stored, ids stays empty and the load still runs to its end, so loaded() is
    // emitted in that case too.
    if (found && stored.isValid()) {
        if (stored.userType() == qMetaTypeId<QVector<int>>()) {
            ids = stored.value<QVector<int>>();
        } else {
            VZ_LOG(P7::Warning, favoritesLog) << "The stored favourites are no list of tools (a " << stored.typeName()
                                              << "); none is loaded, and the value stays until they change";
        }
    }
    // Collects the accepted ids in stored order: {10, 266, 12} gives {10, 12}, as 266 does not fit
    // a byte. An id stays in it even when add() could build no widget.
    QVector<int> order;
    for (int const value : ids) {
        WidgetId id = WidgetId::noWidget;
        if (!toolOfStored(value, id)) {
            VZ_LOG(P7::Warning, favoritesLog) << "A stored favourite names no tool: " << value;
            continue;
        }
        d->add(id);
        order.append(static_cast<int>(id));
    }
    // Applied after the loop, when the widgets are in the list; adding places each by its tool id
    // and would not keep the stored order.
    if (d->view)
        d->view->setWidgetOrder(order);
    emit loaded();
}

bool FavoritesManager::saveToSettings(bool full)
{
    // Changes are written as they happen, so a save that is not full has nothing to do and reports
    // success.
    return full ? saveWidgets() : true;
}

} // namespace ui::tools

#include "moc_favorites_manager.cpp"
