/*
 * Checks how the delegate answers pointer, keyboard, resize and paint calls for rows of known
 * text. Most tests show rows, send a gesture through the view and read the selected text,
 * clipboard, cursor or opened links. A few call editorEvent(), sizeHint() or paint() directly, to
 * keep the view's own behaviour out of the result. Character positions in the gestures are counted
 * in the row's text, so changing a text means counting them again.
 */
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/messages/chat_rows_fixture.h"
#include "ui/im/messages/message_helper.h"
#include "ui/im/messages/text_message.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QUrl>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace im_messages_test {

using namespace ui::im;

namespace {

// Takes the links the chat opens.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival, so the test also checks which click opened which link.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls the handler by its name, so this has to stay a slot with a single
    // QUrl argument, known to the meta-object system.
    void open(QUrl const& url) { opened.append(url); }
};

// Counts the cursor changes of a widget.
class CursorChanges : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt sends this event to a widget when its cursor is set, so repeated setting shows up in
        // the count even if the shape stays the same.
        if (event->type() == QEvent::CursorChange)
            ++count;
        // False lets the event go on to the widget, so watching does not change what is watched.
        return false;
    }
};

} // namespace

class RowDelegate : public ChatRows
{
protected:
    // The key goes to the view and not to its viewport, because ChatLikeView::keyPressEvent() is
    // what hands it to the delegate.
    void copy() { QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier); }

    // The clipboard is shared by the whole process, so tests that expect it to stay unchanged
    // first put a known text there.
    QString clipboard() const { return QGuiApplication::clipboard()->text(); }
};

TEST_F(RowDelegate, InvalidRowsHaveNoSize)
{
    show({textMessage(QStringLiteral("one"))});
    // Width and height of -1 are what a default QSize holds, which Qt treats as invalid.
    EXPECT_EQ(delegate->sizeHint({}, QModelIndex()), QSize(-1, -1));
    EXPECT_TRUE(delegate->sizeHint({}, model.index(0)).isValid());
}

TEST_F(RowDelegate, RightButtonIsNotTaken)
{
    show({textMessage(QStringLiteral("one two"))});
    QStyleOptionViewItem option;
    option.rect = rowRect(0);
    // The event is given to the delegate by hand, so its return value can be read: false leaves
    // the right button to others, true claims the left one.
    QMouseEvent right(QEvent::MouseButtonPress, charPoint(0, 1), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    EXPECT_FALSE(delegate->editorEvent(&right, &model, option, model.index(0)));
    QMouseEvent left(QEvent::MouseButtonPress, charPoint(0, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(delegate->editorEvent(&left, &model, option, model.index(0)));
}

TEST_F(RowDelegate, DragSelectsCharactersAndCopyTakesThemWithoutHeader)
{
    show({textMessage(QStringLiteral("hello wonderful world"))});
    // A different text is put there first, so a copy that does nothing cannot pass.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // "wonderful" covers characters 6 to 14. Position 15 is the gap before the following blank, so
    // the selection ends right after the "l".
    dragSelect(charPoint(0, 6), charPoint(0, 15));
    EXPECT_EQ(delegate->selectedText(), QStringLiteral("wonderful"));
    copy();
    EXPECT_EQ(clipboard(), QStringLiteral("wonderful"));
}

TEST_F(RowDelegate, DoubleClickSelectsAWordAndAThirdPressTheLine)
{
    show({textMessage(QStringLiteral("hello wonderful world"))});
    // Position 9 lies inside "wonderful", away from the blanks on both sides.
    QPoint const point = charPoint(0, 9);
    selectWordAt(point);
    EXPECT_EQ(delegate->selectedText(), QStringLiteral("wonderful"));
    // This press counts as the third click only while the double click is recent, so nothing slow
    // may come between them.
    press(point);
    release(point);
    repaint();
    EXPECT_EQ(delegate->selectedText(), QStringLiteral("hello wonderful world"));
}

TEST_F(RowDelegate, DoubleClickWithoutSeparatorsSelectsTheWholeText)
{
    show({textMessage(QStringLiteral("supercalifragilistic"))});
    // With no separator on either side of position 4, the word grows to both ends of the text.
    QPoint const point = charPoint(0, 4);
    selectWordAt(point);
    EXPECT_EQ(delegate->selectedText(), QStringLiteral("supercalifragilistic"));
}

TEST_F(RowDelegate, ClickInsideTheSelectionClearsIt)
{
    show({textMessage(QStringLiteral("hello wonderful world"))});
    QPoint const point = charPoint(0, 9);
    selectWordAt(point);
    ASSERT_EQ(delegate->selectedText(), QStringLiteral("wonderful"));
    // Once a third click would no longer pick the line, a press inside the word arms a drag; its release within the
    // drag distance is a click.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([] { return !TextMessage::lineClickPending(); }, 5000));
    // Position 8 is within the selected characters 6 to 14, so the press meets the selection and
    // not plain text.
    press(charPoint(0, 8));
    release(charPoint(0, 8));
    repaint();
    EXPECT_EQ(delegate->selectedText(), QString());
}

TEST_F(RowDelegate, DraggingIntoAnotherRowSelectsBothWhole)
{
    show({textMessage(QStringLiteral("first row text")), textMessage(QStringLiteral("second row")),
          textMessage(QStringLiteral("third row"))});
    // The drag starts as a selection of characters in row 0. Once the pointer enters another row,
    // whole rows are taken, so the copy begins with "first row text" and not at character 3.
    press(charPoint(0, 3));
    moveHeld(charPoint(1, 2));
    moveHeld(charPoint(2, 2));
    release(charPoint(2, 2));
    repaint();
    EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 3);
    copy();
    // Row texts are joined in list order with an empty line between them.
    EXPECT_EQ(clipboard(), QStringLiteral("first row text\n\nsecond row\n\nthird row"))
        << "without the messaging core there are no sender names";
}

TEST_F(RowDelegate, DraggingUpSelectsTheRowsBetween)
{
    show({textMessage(QStringLiteral("first")), textMessage(QStringLiteral("second")),
          textMessage(QStringLiteral("third"))});
    // Straight to the delegate, without the view's own selection by the pointer.
    auto send = [this](QEvent::Type type, int row, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // The view is bypassed, so the option must carry the rectangle of the row that the event
        // is meant for.
        QStyleOptionViewItem option;
        option.rect = rowRect(row);
        QMouseEvent event(type, charPoint(row, 2), button, buttons, Qt::NoModifier);
        return delegate->editorEvent(&event, &model, option, model.index(row));
    };
    EXPECT_TRUE(send(QEvent::MouseButtonPress, 2, Qt::LeftButton, Qt::LeftButton));
    // The pointer jumps from row 2 to row 0 without an event on row 1, so the delegate itself has
    // to fill in the row between.
    EXPECT_TRUE(send(QEvent::MouseMove, 0, Qt::NoButton, Qt::LeftButton));
    repaint();
    EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 3);
    // Three joined rows have two gaps.
    EXPECT_EQ(delegate->selectedText().count(QStringLiteral("\n\n")), 2);
}

TEST_F(RowDelegate, CopyWithNothingSelectedLeavesTheClipboard)
{
    show({textMessage(QStringLiteral("some text")), callMessage(5, core::im::MessageCallInfo::Ended, true),
          dateRow(at(3, 0, 0))});
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    copy();
    EXPECT_EQ(clipboard(), QStringLiteral("kept"));
    // Selects the call and date rows through the selection model, so there is a selection this
    // time but still no text in it.
    view->selectionModel()->select(model.index(1), QItemSelectionModel::Select);
    view->selectionModel()->select(model.index(2), QItemSelectionModel::Select);
    copy();
    EXPECT_EQ(clipboard(), QStringLiteral("kept")) << "call and date rows have no text to copy";
}

TEST_F(RowDelegate, LinkClickOpensItWithAScheme)
{
    UrlRecorder recorder;
    // Handlers for both schemes keep a click from starting a real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    show({textMessage(QStringLiteral("go www.example.com now")),
          textMessage(QStringLiteral("or https://example.org/a?b=1"))});
    press(charPoint(0, 6));
    release(charPoint(0, 6));
    press(charPoint(1, 10));
    release(charPoint(1, 10));
    // A press just after a link's last character is still on it.
    press(charPoint(0, 18));
    release(charPoint(0, 18));
    // Handlers apply to the whole process, so they are taken off before the recorder goes out of
    // scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The link without a scheme is opened as http, while the other keeps its https and its query.
    EXPECT_EQ(recorder.opened, (QList<QUrl>{QUrl("http://www.example.com"), QUrl("https://example.org/a?b=1"),
                                            QUrl("http://www.example.com")}));
    EXPECT_EQ(delegate->selectedText(), QString()) << "a link click selects nothing";
}

TEST_F(RowDelegate, PointerOverTextAndLinksSetsTheCursorOnce)
{
    show({textMessage(QStringLiteral("text then www.example.com"))});
    CursorChanges changes;
    // The filter sits on the view and not on its viewport, since the view's cursor is the one
    // checked.
    view->installEventFilter(&changes);
    moveFree(charPoint(0, 2));
    EXPECT_EQ(view->cursor().shape(), Qt::IBeamCursor);
    // The first move may change the cursor more than once, so the test fixes no number and
    // compares later counts with this one.
    int const once = changes.count;
    EXPECT_GT(once, 0);
    moveFree(charPoint(0, 3));
    EXPECT_EQ(changes.count, once) << "the same cursor is set once";
    // The link begins at character 10, so 15 is well inside it.
    moveFree(charPoint(0, 15));
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_GT(changes.count, once);
    view->removeEventFilter(&changes);
}

TEST_F(RowDelegate, WiderViewportLaysOutAgainAndEndsTheSelection)
{
    show({textMessage(QStringLiteral("hello wonderful world"))});
    dragSelect(charPoint(0, 6), charPoint(0, 15));
    ASSERT_FALSE(delegate->selectedText().isEmpty());
    // Makes sure there are laid-out items before the width changes; otherwise the resize would
    // have nothing to do again.
    ASSERT_GT(delegate->creator()->itemCount(), 0u);
    view->resize(900, 480);
    QApplication::processEvents();
    // Asks for a size at the new width directly, so the check does not hang on whether the view
    // has already asked.
    delegate->sizeHint({}, model.index(0));
    EXPECT_EQ(delegate->selectedText(), QString());
}

TEST_F(RowDelegate, LastRenderedMessageIsTheLowestPaintedNonDateRow)
{
    MessagePtr const first = textMessage(QStringLiteral("first"));
    MessagePtr const second = textMessage(QStringLiteral("second"));
    // Filled without show(), so the view does not paint and the calls below are the only painting
    // the delegate sees.
    model.set({dateRow(at(2, 0, 0)), first, second, dateRow(at(3, 0, 0))});
    QImage image(640, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 640, 60);
    delegate->paint(&painter, option, model.index(0));
    EXPECT_EQ(delegate->lastRenderedMessage(), nullptr) << "date rows never count";
    // Row 2 is painted before row 1 and the date row comes last. The answer must therefore follow
    // the row's place in the list and not the order of painting.
    delegate->paint(&painter, option, model.index(2));
    delegate->paint(&painter, option, model.index(1));
    delegate->paint(&painter, option, model.index(3));
    EXPECT_EQ(delegate->lastRenderedMessage(), second);
    delegate->reset();
    EXPECT_EQ(delegate->lastRenderedMessage(), nullptr);
    // After the reset the higher row counts again; a remembered row 2 would have hidden it.
    delegate->paint(&painter, option, model.index(1));
    EXPECT_EQ(delegate->lastRenderedMessage(), first);
}

TEST_F(RowDelegate, ScrollingAThousandRowsKeepsFewItems)
{
    QList<MessagePtr> rows;
    // Lengths vary so that row heights differ: row 10 repeats its text 1 + 10 % 9 = 2 times. Even
    // rows are outgoing.
    for (int i = 0; i < 1000; ++i)
        rows.append(textMessage(QStringLiteral("row %1 ").arg(i).repeated(1 + i % 9), i % 2 == 0));
    show(rows);
    // Twenty stops down the list make the delegate paint rows far apart, which would pile up items
    // if old ones were not dropped.
    for (int i = 0; i < 1000; i += 50) {
        view->scrollTo(model.index(i));
        repaint();
    }
    EXPECT_LE(delegate->creator()->itemCount(), MessageCreator::maxItems);
    // Each of the thousand rows has a kept size, while the laid-out items stay within their limit.
    EXPECT_EQ(delegate->creator()->sizeCount(), 1000u);
}

} // namespace im_messages_test

#include "message_delegate_test.moc"
