#pragma once

#include <QAbstractItemDelegate>
#include <QLocale>
#include <QSize>

#include <memory>

class QAbstractItemView;
class QCursor;
class QKeyEvent;
class QMouseEvent;

namespace core::facade {
class Messaging;
}
namespace core::im {
class Message;
}

namespace ui::im {

class MessageCreator;

// The item delegate of the chat view: measures and paints each row through its message item, routes the mouse to
// the items, keeps the view's row selection in step with the text selection, copies and drags the selected text
// and remembers the newest painted message. The view installs it and forwards its mouse moves and releases and
// its key presses (after its own handling).
class MessageDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    // The messaging facade names the senders in copied text and gives the language of date rows; either may be
    // null in tests (no names, the default locale). The view must outlive the delegate.
    MessageDelegate(core::facade::Messaging* messaging, QAbstractItemView* view);
    ~MessageDelegate() override;

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, QStyleOptionViewItem const& option,
                     QModelIndex const& index) override;

    // Called by the view after its own handling; the move only when the pointer is over a row.
    void mouseMoveEvent(QMouseEvent* event);
    void mouseReleaseEvent(QMouseEvent* event);
    // Copy puts the selected text on the clipboard.
    void keyPressEvent(QKeyEvent* event);

    // Clears the view's row selection.
    void resetItemsSelection();
    QSize viewportSize() const;
    // Drags of a link's text and of the selected text.
    void startDraggedLink(QString const& link);
    void startDraggedSelectedText();
    void updateViewport();

    // The text Copy takes: the selected part of every selected row, with a "name, [time]" header per row when
    // two or more rows are selected.
    QString selectedText() const;

    // The message of the painted row with the greatest index that is not a date row.
    std::shared_ptr<core::im::Message> lastRenderedMessage() const;
    // Forgets the items, the sizes and the last painted message (the view calls it when its model resets).
    void reset();

    // The locale date rows are written in: the interface language's.
    QLocale dateLocale() const;

    QAbstractItemView* view() const;
    MessageCreator* creator() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
