/*
 * Drives the real message delegate through a real list view, using synthetic input. show() puts
 * messages into the model, whose reset also resets the delegate, and then forces a layout.
 * rowRect() and charPoint() turn a row, or a character in it, into a viewport point, and the mouse
 * helpers send events there. Call show() before asking for points, since they are read from the
 * laid-out rows. Messages are shared pointers, so a test, the model and the delegate see the same
 * object.
 */
#pragma once

// Chat rows as the chat shows them: a list model of shared messages with their row types, a list view set up as
// the chat's (multi-selection, per-pixel scrolling, mouse tracking, 4 dp spacing) that passes its mouse moves,
// releases and key presses on to the message delegate, and a real application object for fonts and icons.

#include "libcore/im/message.h"
#include "libcore/im/message_extension.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/types/dpi.h"
#include "ui/im/message_type.h"
#include "ui/im/messages/message_creator.h"
#include "ui/im/messages/message_delegate.h"
#include "ui/im/messages/message_helper.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontMetricsF>
#include <QListView>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace im_messages_test {

using core::im::Message;
using MessagePtr = std::shared_ptr<core::im::Message>;

// Changing a message in place emits no signal from here; the view hears of new content through
// set().
class RowsModel : public QAbstractListModel
{
public:
    // The list is flat, so asking for the children of a row gives zero.
    int rowCount(QModelIndex const& parent = {}) const override { return parent.isValid() ? 0 : rows.size(); }

    QVariant data(QModelIndex const& index, int role) const override
    {
        // A null pointer in the list still counts as a row but yields no data. A valid index
        // cannot have a negative row, so the upper bound is enough.
        if (!index.isValid() || index.row() >= rows.size() || !rows.at(index.row()))
            return {};
        if (role == Qt::DisplayRole)
            return QVariant::fromValue(rows.at(index.row()));
        // The type is worked out at each request, so a message that is given an extension later
        // reports its new type.
        if (role == Qt::UserRole)
            return QVariant::fromValue(ui::im::messageTypeOf(rows.at(index.row())));
        return {};
    }

    Qt::ItemFlags flags(QModelIndex const& index) const override
    {
        // The editable flag goes with the view's CurrentChanged trigger: without it the view would
        // refuse to open an editor for a row.
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled : Qt::ItemIsEnabled;
    }

    void set(QList<MessagePtr> const& messages)
    {
        // The list is swapped between the two reset calls, so whoever handles modelReset already
        // reads the new rows, and the view drops indexes into the old ones.
        beginResetModel();
        rows = messages;
        endResetModel();
    }

    QList<MessagePtr> rows;
};

// The chat view's hand-over of input to its delegate.
class ChatLikeView : public QListView
{
public:
    // Not owned, and null until SetUp() fills it in, hence the null checks in the handlers.
    // setItemDelegate() alone would not bring these events to the delegate's own handlers.
    ui::im::MessageDelegate* delegate = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The base class goes first, so the view's own selection by the pointer is done when the
        // delegate hears of the move. Moves over no row are not passed on.
        QListView::mouseMoveEvent(event);
        if (delegate && indexAt(event->pos()).isValid())
            delegate->mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Unlike moves, a release is passed on even with no row under it, so a drag that ends
        // below the last row still ends for the delegate.
        QListView::mouseReleaseEvent(event);
        if (delegate)
            delegate->mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // The view handles the copy keys itself too. With the delegate second, the text it puts on
        // the clipboard is what stays there.
        QAbstractItemView::keyPressEvent(event);
        if (delegate)
            delegate->keyPressEvent(event);
    }
};

// Takes a local time in March 2026 and returns it in UTC. at(2, 9, 41) reads 09:41 again once
// turned back into local time, so expected texts hold in whatever zone the tests run.
inline QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::LocalTime).toUTC();
}

inline MessagePtr textMessage(QString const& text, bool outgoing = false, QDateTime const& time = at(2, 9, 41),
                              QString const& sender = QStringLiteral("u7"))
{
    // The counter is shared by all callers in the program, so each message made here starts with
    // its own id, the first being 101.
    static quint64 nextId = 100;
    auto message = std::make_shared<Message>();
    message->setId(++nextId);
    message->setText(text);
    message->setOutgoing(outgoing);
    message->setTime(time);
    message->setSenderUserId(sender);
    message->setChannel(QStringLiteral("channel-7"));
    return message;
}

// Builds on textMessage(), so the record has an id, a sender and the text "call" underneath. The
// extension is what makes it a call row. Seconds are passed on unchecked, which lets tests use
// negative lengths.
inline MessagePtr callMessage(int seconds, core::im::MessageCallInfo::Status status, bool outgoing,
                              QDateTime const& time = at(2, 14, 5))
{
    MessagePtr message = textMessage(QStringLiteral("call"), outgoing, time);
    message->setExtension(std::make_shared<core::im::MessageCallInfo>(seconds, status));
    return message;
}

// Carries a time and the read flag but no text, sender or id of its own; messageTypeOf() is
// expected to class such a message as a date.
inline MessagePtr dateRow(QDateTime const& time)
{
    auto message = std::make_shared<Message>();
    message->setTime(time);
    message->setRead(true);
    return message;
}

class ChatRows : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        view = std::make_unique<ChatLikeView>();
        delegate = std::make_unique<ui::im::MessageDelegate>(messagingFacade, view.get());
        // The delegate is set twice: here for the input that ChatLikeView hands over, and below
        // for the view's own painting, sizing and editor events.
        view->delegate = delegate.get();
        view->setItemDelegate(delegate.get());
        view->setModel(&model);
        view->setSpacing(ui::common::types::DPIY(4));
        view->setEditTriggers(QAbstractItemView::CurrentChanged);
        view->setSelectionMode(QAbstractItemView::MultiSelection);
        view->setResizeMode(QListView::Adjust);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFrameShape(QFrame::NoFrame);
        view->setWordWrap(true);
        // Qt drops moves without a held button for widgets that do not track the mouse, so
        // moveFree() depends on this.
        view->setMouseTracking(true);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->resize(640, 480);
        // The delegate is the context object, so the connection ends with it, although the model
        // outlives it.
        QObject::connect(&model, &QAbstractItemModel::modelReset, delegate.get(), [this] { delegate->reset(); });
    }

    void TearDown() override
    {
        // The view lets go of the delegate before it is destroyed, and the delegate goes before
        // the view it was built with.
        view->setItemDelegate(nullptr);
        delegate.reset();
        view.reset();
        ThemedWidgets::TearDown();
    }

    void show(QList<MessagePtr> const& rows)
    {
        model.set(rows);
        showTopLevel(view.get());
        // Lays out at once instead of on the view's timer, so row rectangles can be read as soon
        // as show() returns.
        view->doItemsLayout();
        QApplication::processEvents();
    }

    QWidget* viewport() const { return view->viewport(); }
    // In viewport coordinates, so the result shifts when the view scrolls.
    QRect rowRect(int row) const { return view->visualRect(model.index(row)); }

    // The item the delegate paints for a row.
    std::shared_ptr<ui::im::AbstractMessage> itemOf(int row) const
    {
        MessagePtr const& message = model.rows.at(row);
        return delegate->creator()->item(message, ui::im::messageTypeOf(message));
    }

    // The point in the middle of the first line of an incoming text row, before character k of its text.
    QPoint charPoint(int row, int k) const
    {
        QString const text = model.rows.at(row)->text();
        QFontMetricsF const metrics(ui::im::textMessageFont());
        QRect const rect = rowRect(row);
        QMargins const block = ui::im::textBlockMargins();
        // The width of the first k characters is rounded to the nearest pixel: an advance of 40.6
        // gives int(41.1) = 41. With k = 0 the point is at the start of the text.
        return QPoint(rect.left() + 8 + block.left() + int(metrics.horizontalAdvance(text.left(k)) + 0.5),
                      rect.top() + block.top() + int(metrics.height() / 2));
    }

    void press(QPoint const& point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(viewport(), button, Qt::NoModifier, point);
    }
    void release(QPoint const& point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(viewport(), button, Qt::NoModifier, point);
    }
    void moveHeld(QPoint const& point)
    {
        // A move has no button of its own; the held left button is in the set of pressed buttons,
        // which tells a drag from hovering.
        QMouseEvent event(QEvent::MouseMove, point, viewport()->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    void moveFree(QPoint const& point)
    {
        QMouseEvent event(QEvent::MouseMove, point, viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    void doubleClick(QPoint const& point)
    {
        // Sends the double click event alone. selectWordAt() adds the press and releases that
        // surround it in real use.
        QMouseEvent event(QEvent::MouseButtonDblClick, point, viewport()->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    // A click and a double click on a point, as a person makes them.
    void selectWordAt(QPoint const& point)
    {
        press(point);
        release(point);
        doubleClick(point);
        release(point);
        repaint();
    }
    void dragSelect(QPoint const& from, QPoint const& to)
    {
        press(from);
        // One move jumps straight to the end point, with no steps between.
        moveHeld(to);
        release(to);
        repaint();
    }
    void repaint()
    {
        viewport()->repaint();
        // Runs events queued by the painting, so deferred work is done before a test reads the
        // result.
        QApplication::processEvents();
    }

    // Stays null, so the delegate works without a messaging core and copied rows have no sender
    // names.
    core::facade::Messaging* messagingFacade = nullptr;
    // Declared before the view and the delegate, so it is destroyed after both.
    RowsModel model;
    std::unique_ptr<ChatLikeView> view;
    std::unique_ptr<ui::im::MessageDelegate> delegate;
};

} // namespace im_messages_test
