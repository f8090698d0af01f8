#include "ui/im/contact_list/proxy_model.h"

#include "ui/im/contacts/contact_model_adapter.h"

#include <QDateTime>

namespace ui::im {

namespace {

// The row's last activity; anything that is not a time (a missing contact, an empty value) is the null time.
QDateTime lastActivityOfRow(QModelIndex const& index)
{
    QVariant const value = index.data(ContactModelAdapter::LastActivityRole);
    if (!value.canConvert<QDateTime>())
        return {};
    return value.toDateTime();
}

} // namespace

ProxyModel::ProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

ProxyModel::~ProxyModel() = default;

bool ProxyModel::lessThan(QModelIndex const& left, QModelIndex const& right) const
{
    // A null time compares below every valid one, so rows without activity go to the end.
    return lastActivityOfRow(left) > lastActivityOfRow(right);
}

} // namespace ui::im
