#pragma once

#include <QAbstractItemDelegate>

#include <memory>

namespace ui::im {

// A row of the contact book: the contact's avatar and its name, vertically centred, on the selection colour when
// selected; nothing else of the contact list's rows.
class ContactBookItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit ContactBookItemDelegate(QObject* parent = nullptr);
    ~ContactBookItemDelegate() override;

    // Paints the contact of the index's contact role; an index without one paints nothing.
    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    // A full contact row with the book's margins, the same for every index.
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
