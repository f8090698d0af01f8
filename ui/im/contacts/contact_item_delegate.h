#pragma once

#include <QAbstractItemDelegate>
#include <QMargins>

#include <memory>

namespace ui::im {

class ContactRenderer;

// Paints each row of a contact model (ContactModelAdapter's roles) with a ContactRenderer, as a full row with the
// name, last message, time and unread badge, or as the avatar alone. Rows of a disabled view are painted at
// opacity 0.7.
class ContactItemDelegate : public QAbstractItemDelegate
{
public:
    ContactItemDelegate();
    ~ContactItemDelegate() override;

    // Stores the mode and always emits sizeHintChanged with an invalid index.
    void setAvatarOnly(bool avatarOnly);
    bool isAvatarOnly() const;

    // The renderer's size for that mode plus the margins: 240 by 58 dp for full rows, 62 by 58 dp for avatars.
    QSize sizeHint(bool avatarOnly) const;
    // For the current mode.
    QSize sizeHint() const;
    // For the current mode, whatever the index.
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;

private:
    std::unique_ptr<ContactRenderer> const m_renderer;
    QMargins const m_margins;
    bool m_avatarOnly = false;
};

} // namespace ui::im
