/*
 * Checks how a contact row is turned into what is painted, how the list sizes itself around such
 * rows, and how the handle beside it reports drags. The delegate tests put hand-made contacts into
 * a standard item model and read back the render info, or paint into an image, so no engine is
 * needed. The view tests reuse that fixture and its model, since a view's size comes from the row
 * count, the spacing and the delegate's mode. The handle tests send mouse events built by hand.
 * Sizes are plain pixel numbers, which hold at the resolution the fixture assumes.
 */
#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "libcore/im/message_extension.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/contacts/contact_rows.h"
#include "tests/ui/themed_widgets.h"
#include "ui/im/contacts/contact_item_delegate.h"
#include "ui/im/contacts/contact_list_resize_widget.h"
#include "ui/im/contacts/contact_list_view.h"
#include "ui/im/contacts/contact_model_adapter.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using core::im::Contact;
using core::im::ContactStatus;
using core::im::Message;
using ui::im::ContactItemDelegate;
using ui::im::ContactListView;
using ui::im::ContactModelAdapter;

using contact_rows::contactItem;
using contact_rows::makeContact;
using contact_rows::makeMessage;

// At 72 DPI a design point is a pixel.
class ContactDelegateTest : public test_support::ThemedWidgets
{
protected:
    // The base sets up first and the meta types are registered before a delegate exists or an item
    // is built. TearDown goes the other way round, so the delegate is gone before the base is
    // taken down.
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        core::im::registerContactMetaTypes();
        core::im::registerMessageMetaTypes();
        delegate = std::make_unique<ContactItemDelegate>();
    }

    void TearDown() override
    {
        delegate.reset();
        ThemedWidgets::TearDown();
    }

    // Appending hands the item to the model, which owns it from then on and gives it the index the
    // delegate reads. Rows pile up over several calls in one test. If there is no info, the
    // expectation fails and a default one is returned, so the caller goes on to its own checks and
    // does not read an empty optional.
    ui::im::ContactRenderInfo infoOf(QStandardItem* item, QStyle::State state = QStyle::State_Enabled)
    {
        model.appendRow(item);
        QStyleOptionViewItem option;
        option.state = state;
        option.rect = QRect(0, 0, 240, 58);
        std::optional<ui::im::ContactRenderInfo> const info = delegate->renderInfo(option, item->index());
        EXPECT_TRUE(info.has_value());
        return info.value_or(ui::im::ContactRenderInfo());
    }

    QStandardItemModel model;
    std::unique_ptr<ContactItemDelegate> delegate;
};

TEST_F(ContactDelegateTest, StatusDotsMarksAndRequestTexts)
{
    struct Case
    {
        ContactStatus status;
        bool online;
        // The dot depends on both status and presence: a linked contact gives 1 online and 0
        // offline, and so does an incoming request. An outgoing request gives 2 while offline and
        // a declined one 2 while online, whereas blocked, removed and unknown contacts give 0
        // though they are online.
        int dot;
        bool mark;
        char const* prefix;
    } const cases[] = {
        {core::im::ContactPendingIn, true, 1, true, "New Contact Requested"},
        {core::im::ContactPendingIn, false, 0, true, "New Contact Requested"},
        {core::im::ContactPendingOut, false, 2, false, "Contact Request Sent"},
        {core::im::ContactLinked, true, 1, false, "Contact Request Approved"},
        {core::im::ContactLinked, false, 0, false, "Contact Request Approved"},
        {core::im::ContactDeclined, true, 2, false, "Contact Request Declined"},
        {core::im::ContactBanned, true, 0, false, "Contact Blocked"},
        {core::im::ContactRemoved, true, 0, false, ""},
        {core::im::ContactUnknown, true, 0, false, ""},
    };
    int id = 1;
    for (Case const& c : cases) {
        // The item is built without a last message, which is why the status text stands in the
        // prefix while message and time stay empty. The unread count of 3 must come through
        // whatever the status is.
        ui::im::ContactRenderInfo const info =
            infoOf(contactItem(makeContact(id++, QStringLiteral("Dana Black"), c.status, c.online), {}, 3));
        EXPECT_EQ(info.status, c.dot) << c.prefix;
        EXPECT_EQ(info.newContactRequest, c.mark) << c.prefix;
        EXPECT_EQ(info.messagePrefix, QLatin1String(c.prefix));
        EXPECT_TRUE(info.message.isEmpty());
        EXPECT_FALSE(info.messageTime.isValid());
        EXPECT_EQ(info.unreadCount, 3);
        EXPECT_EQ(info.name, QStringLiteral("Dana Black"));
        EXPECT_EQ(info.margins, QMargins(10, 8, 10, 8));
        EXPECT_EQ(info.kind, 0);
    }
}

TEST_F(ContactDelegateTest, LastMessagesOwnOnesPrefixedAndCallsInWords)
{
    auto const b = makeContact(7, QStringLiteral("Bea Stone"), core::im::ContactLinked, true);
    QDateTime const time(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

    ui::im::ContactRenderInfo const fromB = infoOf(contactItem(b, makeMessage(QStringLiteral("hi"), "u7", time), 2));
    EXPECT_TRUE(fromB.messagePrefix.isEmpty());
    EXPECT_EQ(fromB.message, QStringLiteral("hi"));
    // QDateTime's equality compares moments, so this line would also pass for a time left in UTC.
    // The time spec checked next is what proves the conversion to local time.
    EXPECT_EQ(fromB.messageTime, time.toLocalTime());
    EXPECT_EQ(fromB.messageTime.timeSpec(), Qt::LocalTime);

    ui::im::ContactRenderInfo const mine = infoOf(contactItem(b, makeMessage(QStringLiteral("yo"), "me", time)));
    EXPECT_EQ(mine.messagePrefix, QStringLiteral("You: "));
    EXPECT_EQ(mine.message, QStringLiteral("yo"));

    // The message has no text of its own, so any words in the row must come from the call
    // extension. The wording is left open; it just may not be empty.
    auto const call = makeMessage(QString(), "u7", time);
    auto info = std::make_shared<core::im::MessageCallInfo>();
    info->setStatus(core::im::MessageCallInfo::Ended);
    call->setExtension(info);
    EXPECT_FALSE(infoOf(contactItem(b, call)).message.isEmpty()) << "a call record in words";
}

TEST_F(ContactDelegateTest, SelectionModeAndAnIndexWithoutContact)
{
    auto const b = makeContact(7, QStringLiteral("Bea Stone"), core::im::ContactLinked, true);
    EXPECT_TRUE(infoOf(contactItem(b), QStyle::State_Selected).selected);
    EXPECT_FALSE(infoOf(contactItem(b)).selected);
    // The mode belongs to the delegate and not to the row, so it is set once and shows up in the
    // info of the next item.
    delegate->setAvatarOnly(true);
    EXPECT_TRUE(infoOf(contactItem(b)).avatarOnly);

    // This item carries text but no contact. infoOf() has already left three rows in the model, so
    // the new one is row 3, found as rowCount() - 1.
    model.appendRow(new QStandardItem(QStringLiteral("no contact")));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 240, 58);
    EXPECT_FALSE(delegate->renderInfo(option, model.index(model.rowCount() - 1, 0)).has_value());
    QImage image(240, 58, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Both this image and the one it is compared with are
    // filled first, so equality means paint() drew nothing for a row without a contact.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate->paint(&painter, option, model.index(model.rowCount() - 1, 0));
    // Painting is ended before the comparison, so the image is no longer in use by a painter when
    // its pixels are read.
    painter.end();
    EXPECT_EQ(image, [] {
        QImage empty(240, 58, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }());
}

TEST_F(ContactDelegateTest, DisabledRowsArePaintedFaded)
{
    auto const b = makeContact(7, QStringLiteral("Bea Stone"), core::im::ContactLinked, true);
    model.appendRow(contactItem(b));
    QImage image(240, 58, QImage::Format_ARGB32_Premultiplied);
    // The image is not filled here because its pixels are not looked at; the test reads the
    // opacity that paint() leaves on the painter.
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 240, 58);
    option.state = QStyle::State_None;
    delegate->paint(&painter, option, model.index(0, 0));
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.7);
    // The same painter goes on to an enabled row, as it does when a view paints its rows in turn.
    // paint() has to set full opacity itself; if it only lowered it for disabled rows, 0.7 would
    // carry over to this one.
    option.state = QStyle::State_Enabled;
    delegate->paint(&painter, option, model.index(0, 0));
    EXPECT_DOUBLE_EQ(painter.opacity(), 1.0);
}

TEST_F(ContactDelegateTest, SizesPerModeAndTheSignalOnEverySet)
{
    // With an argument the hint is for the mode asked about; without one it is for the mode the
    // delegate is in, which starts as the full row.
    EXPECT_EQ(delegate->sizeHint(false), QSize(240, 58));
    EXPECT_EQ(delegate->sizeHint(true), QSize(62, 58));
    EXPECT_EQ(delegate->sizeHint(), QSize(240, 58));
    QSignalSpy changed(delegate.get(), &QAbstractItemDelegate::sizeHintChanged);
    // The first call sets the value the delegate already has, the second changes it, and both must
    // emit.
    delegate->setAvatarOnly(false);
    delegate->setAvatarOnly(true);
    ASSERT_EQ(changed.count(), 2) << "also for the value it had";
    // The signal carries an invalid index because the new size concerns no single row.
    EXPECT_FALSE(changed.at(0).at(0).toModelIndex().isValid());
    // An empty option and an invalid index still give 62 by 58, so the size rests on the mode
    // alone and not on the row's content.
    EXPECT_EQ(delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(62, 58));
}

using ContactListViewTest = ContactDelegateTest;

TEST_F(ContactListViewTest, SizeFollowsTheRowsAndTheMode)
{
    ContactListView view;
    EXPECT_EQ(view.sizeHint(), QSize(-1, -1)) << "no model";
    EXPECT_EQ(view.avatarOnlyWidthHint(), 240);
    auto empty = std::make_unique<QStandardItemModel>();
    view.setModel(empty.get());
    EXPECT_EQ(view.sizeHint(), QSize(240, 58)) << "an empty model asks for one row";
    // The spacing is set before the filled model, so the next hint has to take in both.
    view.setSpacing(3);
    for (int id = 1; id <= 4; ++id)
        model.appendRow(contactItem(makeContact(id, QStringLiteral("C %1").arg(id), core::im::ContactLinked, true)));
    view.setModel(&model);
    // Four rows have three gaps: 3 gaps of 3 pixels and 4 rows of 58 make 9 + 232 = 241. No
    // spacing is counted above the first row or below the last.
    EXPECT_EQ(view.sizeHint(), QSize(240, 3 * 3 + 4 * 58));
    EXPECT_EQ(view.minimumSizeHint(), view.sizeHint());
    view.setAvatarOnly(true);
    EXPECT_TRUE(view.isAvatarOnly());
    EXPECT_EQ(view.sizeHint(), QSize(62, 3 * 3 + 4 * 58));
    // The view has moved on to the other model, so the first may be destroyed. Setting the same
    // model again must leave the height at 241.
    empty.reset();
    view.setModel(&model);
    EXPECT_EQ(view.sizeHint().height(), 3 * 3 + 4 * 58);
}

TEST_F(ContactListViewTest, ALayoutFollowsRowsAddedAndRemoved)
{
    QWidget window;
    auto* const layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // As the messaging window holds it: as tall as it asks to be.
    auto* const view = new ContactListView;
    // With a fixed vertical policy the layout gives the view exactly the height of its hint, and
    // the stretch takes the rest of the 600 pixels. The view's height therefore shows whether it
    // told the layout about a changed hint.
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(view);
    layout->addStretch();
    model.appendRow(contactItem(makeContact(1, QStringLiteral("Ann"), core::im::ContactLinked, true)));
    view->setModel(&model);
    window.resize(300, 600);
    showTopLevel(&window);
    EXPECT_EQ(view->height(), 58);
    model.appendRow(contactItem(makeContact(2, QStringLiteral("Bob"), core::im::ContactLinked, true)));
    model.appendRow(contactItem(makeContact(3, QStringLiteral("Cy"), core::im::ContactLinked, true)));
    // A layout reacts to a changed hint through posted events, so the height is waited for and not
    // read at once: 3 * 58 = 174 here, then 116 after the removal.
    EXPECT_TRUE(waitFor([&] { return view->height() == 3 * 58; }, 5000)) << view->height();
    model.removeRow(0);
    EXPECT_TRUE(waitFor([&] { return view->height() == 2 * 58; }, 5000)) << view->height();
    // Clearing resets the model instead of removing rows one by one, so the view must follow
    // resets too. It goes back to the height of one row, not to zero.
    model.clear();
    EXPECT_TRUE(waitFor([&] { return view->height() == 58; }, 5000)) << view->height();
}

TEST_F(ContactListViewTest, SettingTheModeItHasChangesNothing)
{
    ContactListView view;
    view.setModel(&model);
    // The view hands out its delegate as the abstract base class. The cast finds the concrete one
    // and fails visibly if another kind is installed.
    auto* const delegate = dynamic_cast<ContactItemDelegate*>(view.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QSignalSpy changed(delegate, &QAbstractItemDelegate::sizeHintChanged);
    // The delegate emits on every set, even for the same value. A count of zero therefore shows
    // that the view compares the mode itself and does not pass the call on.
    view.setAvatarOnly(false);
    EXPECT_EQ(changed.count(), 0);
    view.setAvatarOnly(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(view.dragEnabled());
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

class ContactResizeHandleTest : public test_support::ThemedWidgets
{
};

TEST_F(ContactResizeHandleTest, ReportsMovesWhileTheLeftButtonIsHeld)
{
    ui::im::ContactListResizeWidget handle;
    handle.resize(6, 200);
    EXPECT_EQ(handle.cursor().shape(), Qt::SizeHorCursor);
    QSignalSpy moved(&handle, &ui::im::ContactListResizeWidget::mouseMoved);

    // The local and global positions differ by 100 in both directions, so the test can tell which
    // of them the handle reports.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 10), QPointF(103, 110), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&handle, &press);
    EXPECT_TRUE(press.isAccepted());
    // A move event has no button of its own; the one held is in the last button argument. The
    // handle has to look at the buttons held, as the event's own button is NoButton even during a
    // drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(40.4, 12), QPointF(140.6, 112.2), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&handle, &drag);
    ASSERT_EQ(moved.count(), 1);
    // The global position is reported, rounded to whole pixels: 140.6 becomes 141 and 112.2
    // becomes 112. The local position would have given 40 and 12.
    EXPECT_EQ(moved.at(0).at(0).toPoint(), QPoint(141, 112));

    // A drag with the right button and a hover with no button both come after the valid drag, so a
    // handle that merely remembered the earlier press would report them and raise the count.
    QMouseEvent rightDrag(QEvent::MouseMove, QPointF(50, 12), QPointF(150, 112), Qt::NoButton, Qt::RightButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&handle, &rightDrag);
    QMouseEvent hover(QEvent::MouseMove, QPointF(50, 12), QPointF(150, 112), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&handle, &hover);
    EXPECT_EQ(moved.count(), 1) << "only while the left button is held";
}

} // namespace
