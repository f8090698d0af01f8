#pragma once

#include <QListView>

#include <memory>

namespace ui::im {

// A list of contacts painted by a ContactItemDelegate, as tall as its rows (so that the window around it scrolls,
// not the list), in full rows or in avatars only. Single selection, rows dragged out as contact ids, no frame, no
// scroll bars, no background of its own.
class ContactListView : public QListView
{
public:
    ContactListView();
    ~ContactListView() override;

    // Follows the model's row count for its size.
    void setModel(QAbstractItemModel* model) override;

    // The rows' width, and the height of every row with the spacing between them (of one row for an empty model);
    // an invalid size without a model. The minimum size is the same.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setAvatarOnly(bool avatarOnly);
    bool isAvatarOnly() const;
    // The width of a full row, against which the window decides on the avatar-only mode.
    int avatarOnlyWidthHint() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
