#pragma once

#include "ui/tools/widget_id.h"

#include <QVector>
#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::containers::drag_and_drop {
class DragableFavoriteWrapper;
}

namespace ui::tools {

class FavoritesManager;

// The favourites panel: the tool widgets the user starred, one under the other in the order the user drags them
// into, or a page that says how to star one while there is none. The manager (FavoritesManager) decides what is
// shown; the panel tells it when the user reordered the list.
class FavoritesMainWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FavoritesMainWidget(core::facade::Facades* facades, QWidget* parent = nullptr);
    ~FavoritesMainWidget() override;

    void setFavoritesManager(FavoritesManager* manager);
    // The list takes the widget and places it by its tool id.
    void addWidget(ui::containers::drag_and_drop::DragableFavoriteWrapper* widget);
    // The widget of that tool leaves the list and is deleted later; nothing for a tool not in the list.
    void removeWidget(ui::tools::WidgetId id);
    // The tools named come first in that order; unknown ids are skipped.
    void setWidgetOrder(QVector<int> const& order);
    // The tool ids in the order shown.
    QVector<int> getWidgetOrder() const;

    int widgetCount() const;
    // Whether the page without favourites shows.
    bool isShowingEmptyPage() const;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools
