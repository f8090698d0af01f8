#pragma once

#include "ui/common/app_settings/app_settings_object.h"
#include "ui/tools/widget_id.h"

#include <QObject>
#include <QVector>

namespace core::facade {
class Facades;
}

namespace ui::tools {

class FavoritesMainWidget;

// Keeps the favourite tool widgets of the favourites panel: builds each through WidgetFactory, at most one per
// tool, hands it to the panel, and stores the tool ids in the panel's order as "favorites" (a QVector<int>).
// Every star, unstar and reorder writes the value at once. Stored ids for which no widget can be built are skipped;
// a stored value that is no list of tool ids is refused whole and left as it is until the user changes the
// favourites.
//
// The manager and its panel are made as a pair: the manager wires itself into the panel, which must outlive it or
// be deleted with it. Interface thread only.
class FavoritesManager : public QObject, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    FavoritesManager(core::facade::Facades* facades, FavoritesMainWidget* view, QObject* parent = nullptr);
    ~FavoritesManager() override;

    bool isWidgetFavorited(ui::tools::WidgetId id) const;
    // The favourite tools, in the panel's order.
    QVector<int> favorites() const;
    // Writes "favorites" from the panel's order; false when the store did not take it.
    bool saveWidgets();

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

public slots:
    void onWidgetFavouriteStatusChanged(ui::tools::WidgetId id, bool newStatus);

signals:
    void widgetRemovedFromFavourites(ui::tools::WidgetId id);
    void loaded();

private:
    struct Impl;
    Impl* d;
};

} // namespace ui::tools
