#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/contact_book/drawn_texts.h"
#include "tests/ui/themed_widgets.h"
#include "ui/im/contact_book/contact_book_item_delegate.h"
#include "ui/im/contacts/contact_model_adapter.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace contact_book_test {

using ui::im::ContactBookItemDelegate;
using ui::im::ContactModelAdapter;

// The book's rows over a model of contacts made by hand, with the roles the shared contact model answers.
class ContactBookItemDelegateTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        core::im::registerContactMetaTypes();
        delegate = std::make_unique<ContactBookItemDelegate>();
    }

    void TearDown() override
    {
        delegate.reset();
        ThemedWidgets::TearDown();
    }

    QModelIndex row(std::shared_ptr<core::im::Contact> const& contact)
    {
        auto* const item = new QStandardItem;
        if (contact) {
            item->setData(contact->name(), Qt::DisplayRole);
            item->setData(contact->id(), ContactModelAdapter::ContactIdRole);
            item->setData(QVariant::fromValue(contact), ContactModelAdapter::ContactRole);
            // What the contact list shows besides the name; the book shows none of it.
            auto message = std::make_shared<core::im::Message>();
            message->setText(QStringLiteral("the last message"));
            message->setTime(QDateTime::currentDateTimeUtc());
            item->setData(QVariant::fromValue(message), ContactModelAdapter::LastMessageRole);
            item->setData(12, ContactModelAdapter::UnreadCountRole);
        }
        model.appendRow(item);
        return model.index(model.rowCount() - 1, 0);
    }

    static QStyleOptionViewItem option(QRect const& rect, bool selected = false)
    {
        QStyleOptionViewItem option;
        option.rect = rect;
        option.state = QStyle::State_Enabled;
        if (selected)
            option.state |= QStyle::State_Selected;
        return option;
    }

    QStandardItemModel model;
    std::unique_ptr<ContactBookItemDelegate> delegate;
};

// A full contact row with the book's margins (20, 8, 10, 8), whatever the index.
TEST_F(ContactBookItemDelegateTest, SizeHintIsAFullRowWithTheBookMargins)
{
    QModelIndex const contact = row(std::make_shared<core::im::Contact>(3, QStringLiteral("Zoe")));
    for (QModelIndex const& index : {contact, row(nullptr), QModelIndex()})
        EXPECT_EQ(delegate->sizeHint(option(QRect()), index), QSize(250, 58));
}

// The avatar's initials and the name, the name after the 20-point margin, the 42-point avatar and its 8-point gap,
// centred in the row; no message, time or badge, and the caller's opacity as it was.
TEST_F(ContactBookItemDelegateTest, PaintsTheAvatarAndTheNameAlone)
{
    QModelIndex const index = row(std::make_shared<core::im::Contact>(3, QStringLiteral("Zoe Adams")));
    QRect const rect(5, 100, 250, 58);
    DrawnTexts device(400, 400);
    QPainter painter(&device);
    painter.setOpacity(0.4);
    delegate->paint(&painter, option(rect), index);
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.4);
    painter.end();

    ASSERT_EQ(device.texts().size(), 2u) << device.joined().toStdString();
    EXPECT_EQ(device.texts()[0].text, QStringLiteral("ZA"));
    DrawnText const& name = device.texts()[1];
    EXPECT_EQ(name.text, QStringLiteral("Zoe Adams"));
    EXPECT_NEAR(name.baseline.x(), rect.left() + 20 + 42 + 8, 1.0);
    EXPECT_GT(name.baseline.y(), rect.center().y());
    EXPECT_LT(name.baseline.y(), rect.center().y() + 14);
}

// A name of 10,000 characters ends in an ellipsis inside the row, 10 points short of its right edge.
TEST_F(ContactBookItemDelegateTest, LongNameIsElidedInsideTheRow)
{
    QString const longName = QStringLiteral("Wolfeschlegelsteinhausen ").repeated(400);
    ASSERT_EQ(longName.size(), 10000);
    QModelIndex const index = row(std::make_shared<core::im::Contact>(4, longName));
    QRect const rect(0, 0, 250, 58);
    DrawnTexts device(400, 100);
    QPainter painter(&device);
    delegate->paint(&painter, option(rect), index);
    painter.end();

    ASSERT_EQ(device.texts().size(), 2u);
    DrawnText const& name = device.texts()[1];
    EXPECT_TRUE(name.text.endsWith(QChar(0x2026))) << name.text.left(80).toStdString();
    EXPECT_LT(name.text.size(), 40);
    EXPECT_LE(name.baseline.x() + name.width, rect.right() + 1 - 10);
}

// An index without a contact paints nothing at all; a selected row is filled with the selection colour from edge
// to edge.
TEST_F(ContactBookItemDelegateTest, NoContactPaintsNothingAndSelectionFillsTheRow)
{
    QRect const rect(0, 0, 250, 58);
    struct Case
    {
        std::shared_ptr<core::im::Contact> contact;
        bool selected;
        bool filled;
    };
    for (Case const& c :
         {Case{nullptr, true, false}, Case{std::make_shared<core::im::Contact>(5, QStringLiteral("Al")), false, false},
          Case{std::make_shared<core::im::Contact>(5, QStringLiteral("Al")), true, true}}) {
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate->paint(&painter, option(rect, c.selected), row(c.contact));
        painter.end();
        SCOPED_TRACE(testing::Message() << bool(c.contact) << " selected " << c.selected);
        // The corners lie outside the avatar and the name.
        for (QPoint const corner : {QPoint(1, 1), QPoint(248, 56)}) {
            QColor const seen = image.pixelColor(corner);
            if (c.filled)
                EXPECT_NE(seen, QColor(Qt::white));
            else
                EXPECT_EQ(seen, QColor(Qt::white));
        }
        if (!c.contact)
            EXPECT_EQ(image, [&] {
                QImage white(rect.size(), QImage::Format_ARGB32_Premultiplied);
                white.fill(Qt::white);
                return white;
            }());
    }
}

} // namespace contact_book_test
