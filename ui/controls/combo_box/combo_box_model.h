#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QMetaType>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>

#include <memory>

namespace ui::controls {

// The rows of a combo box, in the order they were inserted. A row's index in this model is its address for the
// combo box's whole interface, also while a proxy lists the rows in another order.
class ComboBoxModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // One row as a value, so that a whole row travels in a QVariant (Qt::UserRole out, Qt::EditRole in).
    class Item
    {
    public:
        Item() = default;
        Item(QString const& text, QVariant const& data, bool enabled, bool pinned, QFont const& font);

        void setText(QString const& text) { m_text = text; }
        QString text() const { return m_text; }
        void setData(QVariant const& data) { m_data = data; }
        QVariant data() const { return m_data; }
        void setPinned(bool pinned) { m_pinned = pinned; }
        bool isPinned() const { return m_pinned; }
        void setFont(QFont const& font) { m_font = font; }
        QFont font() const { return m_font; }
        void setEnabled(bool enabled) { m_enabled = enabled; }
        bool isEnabled() const { return m_enabled; }

    private:
        QString m_text;
        QVariant m_data;
        bool m_pinned = false;
        QFont m_font;
        bool m_enabled = true;
    };

    enum Role
    {
        // bool: the row is the one the search has highlighted.
        HighlightedRole = Qt::UserRole + 1,
        // bool, written only: the row's new pinned flag.
        PinnedRole = Qt::UserRole + 2,
    };

    explicit ComboBoxModel(QObject* parent = nullptr);
    ~ComboBoxModel() override;

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool insertRows(int row, int count, QModelIndex const& parent = QModelIndex()) override;
    bool removeRows(int row, int count, QModelIndex const& parent = QModelIndex()) override;

    void clear();

    // The first matching row, or -1: exact text (case-sensitive); text beginning with the given one in any letter
    // case; data equal to the given value.
    int findText(QString const& text) const;
    int findSubtext(QString const& text) const;
    int findData(QVariant const& data) const;

    // An invalid index clears the highlight.
    void setHighlightItem(QModelIndex const& index);
    bool itemIsHighlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Lists the pinned rows before the others when sorted by column 0; sorting by column -1 gives the model's order
// back. Rows that compare equal keep their model order, so each group stays in insertion order.
class ProxyPinModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(QModelIndex const& left, QModelIndex const& right) const override;
};

} // namespace ui::controls

Q_DECLARE_METATYPE(ui::controls::ComboBoxModel::Item)
