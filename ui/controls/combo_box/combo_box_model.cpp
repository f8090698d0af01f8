#include "ui/controls/combo_box/combo_box_model.h"

#include <QPersistentModelIndex>

#include <vector>

namespace ui::controls {

ComboBoxModel::Item::Item(QString const& text, QVariant const& data, bool enabled, bool pinned, QFont const& font)
    : m_text(text), m_data(data), m_pinned(pinned), m_font(font), m_enabled(enabled)
{}

struct ComboBoxModel::Impl
{
    explicit Impl(ComboBoxModel* owner) : owner(owner) {}

    Item* item(QModelIndex const& index) const
    {
        if (!index.isValid() || index.model() != owner || index.row() < 0 ||
            index.row() >= static_cast<int>(items.size()))
            return nullptr;
        return items[static_cast<size_t>(index.row())].get();
    }

    ComboBoxModel* owner;
    std::vector<std::unique_ptr<Item>> items;
    QPersistentModelIndex highlighted;
};

ComboBoxModel::ComboBoxModel(QObject* parent) : QAbstractListModel(parent), d(std::make_unique<Impl>(this))
{
    qRegisterMetaType<Item>("ui::controls::ComboBoxModel::Item");
}

ComboBoxModel::~ComboBoxModel() = default;

int ComboBoxModel::rowCount(QModelIndex const& parent) const
{
    // A list has no children below its rows.
    if (parent.isValid())
        return 0;
    return static_cast<int>(d->items.size());
}

QVariant ComboBoxModel::data(QModelIndex const& index, int role) const
{
    Item const* const item = d->item(index);
    if (!item)
        return {};
    switch (role) {
    case HighlightedRole:
        return index == d->highlighted;
    case Qt::UserRole:
        return QVariant::fromValue(*item);
    case Qt::DisplayRole:
        return item->text();
    default:
        return {};
    }
}

bool ComboBoxModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    Item* const item = d->item(index);
    if (!item)
        return false;
    switch (role) {
    case PinnedRole:
        item->setPinned(value.toBool());
        emit dataChanged(index, index, {PinnedRole});
        return true;
    case Qt::EditRole: {
        // A value that is no row resets the row to the defaults rather than being refused: the edit role always
        // writes a whole row.
        Item const written = value.canConvert<Item>() ? value.value<Item>() : Item();
        *item = written;
        emit dataChanged(index, index, {Qt::EditRole});
        return true;
    }
    default:
        return false;
    }
}

Qt::ItemFlags ComboBoxModel::flags(QModelIndex const& index) const
{
    Item const* const item = d->item(index);
    if (!item)
        return Qt::ItemIsEnabled;
    if (!item->isEnabled())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool ComboBoxModel::insertRows(int row, int count, QModelIndex const& parent)
{
    if (row < 0 || row > rowCount() || count <= 0 || parent.isValid())
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        d->items.insert(d->items.begin() + row + i, std::make_unique<Item>());
    endInsertRows();
    return true;
}

bool ComboBoxModel::removeRows(int row, int count, QModelIndex const& parent)
{
    int const rows = rowCount();
    if (count <= 0 || row < 0 || rows == 0 || row + count > rows || parent.isValid())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    d->items.erase(d->items.begin() + row, d->items.begin() + row + count);
    endRemoveRows();
    return true;
}

void ComboBoxModel::clear()
{
    removeRows(0, rowCount());
}

int ComboBoxModel::findText(QString const& text) const
{
    for (size_t row = 0; row < d->items.size(); ++row)
        if (d->items[row]->text() == text)
            return static_cast<int>(row);
    return -1;
}

int ComboBoxModel::findSubtext(QString const& text) const
{
    for (size_t row = 0; row < d->items.size(); ++row)
        if (d->items[row]->text().startsWith(text, Qt::CaseInsensitive))
            return static_cast<int>(row);
    return -1;
}

int ComboBoxModel::findData(QVariant const& data) const
{
    for (size_t row = 0; row < d->items.size(); ++row)
        if (d->items[row]->data() == data)
            return static_cast<int>(row);
    return -1;
}

void ComboBoxModel::setHighlightItem(QModelIndex const& index)
{
    QModelIndex const valid = d->item(index) ? index : QModelIndex();
    // The row that changes look: the new one, or the old one when the highlight is cleared. The list repaints its
    // whole viewport on any row's change, so the row the highlight left loses its look as well.
    QModelIndex const announced = valid.isValid() ? valid : QModelIndex(d->highlighted);
    d->highlighted = valid;
    if (announced.isValid())
        emit dataChanged(announced, announced, {Qt::EditRole});
}

bool ComboBoxModel::itemIsHighlight() const
{
    return d->highlighted.isValid();
}

bool ProxyPinModel::lessThan(QModelIndex const& left, QModelIndex const& right) const
{
    auto const pinned = [](QModelIndex const& index) {
        return index.data(Qt::UserRole).value<ComboBoxModel::Item>().isPinned();
    };
    return pinned(left) && !pinned(right);
}

} // namespace ui::controls

#include "moc_combo_box_model.cpp"
