#pragma once

#include <QSortFilterProxyModel>

namespace ui::im {

// The contact list's order: sorted ascending, the row whose last activity (ContactModelAdapter::LastActivityRole)
// is later comes first. A value that is not a time counts as the null time, which is earlier than every time;
// rows with equal times keep no particular order.
class ProxyModel : public QSortFilterProxyModel
{
public:
    explicit ProxyModel(QObject* parent = nullptr);
    ~ProxyModel() override;

protected:
    bool lessThan(QModelIndex const& left, QModelIndex const& right) const override;
};

} // namespace ui::im
