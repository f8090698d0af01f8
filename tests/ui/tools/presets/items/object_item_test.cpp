#include "libcore/video/objects/object_items.h"
#include "libcore/video/text/text.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/items/items_fixture.h"
#include "ui/controls/base_button.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/tools/presets/video_object_item.h"

VZ_USE_TEST_MAIN(interface_application);

namespace items_test {

using core::video::IObjectItem;
using ui::tools::presets::VideoObjectItem;

class ObjectItemTest : public ItemsTest
{
protected:
    VideoObjectItem* row(ObjectPtr const& object, core::video::box::IBox* in = nullptr)
    {
        auto item = std::make_unique<VideoObjectItem>(&root->facades);
        item->setScene((in ? in : box)->id());
        item->setObject(objectIdOf(object));
        return showAlone(std::move(item));
    }

    static ui::controls::BaseButton* body(QWidget* item)
    {
        return item->findChild<ui::controls::BaseButton*>(QString(), Qt::FindDirectChildrenOnly);
    }
    static ui::controls::PlainText* label(QWidget* item) { return named<ui::controls::PlainText>(item, "objectName"); }
    static ui::controls::IconedButton* eye(QWidget* item)
    {
        return named<ui::controls::IconedButton>(item, "objectEye");
    }
    static ui::controls::IconedButton* remove(QWidget* item)
    {
        return named<ui::controls::IconedButton>(item, "objectDelete");
    }
    static QWidget* properties(QWidget* item) { return named<QWidget>(item, "objectProperties"); }

    // The pointer over the row's name, then the queued state update.
    void hover(QWidget* item)
    {
        test_support::moveCursorTo(label(item));
        settle();
    }
    void leave()
    {
        test_support::moveCursorAway();
        settle();
    }

    // The row's kind icon as drawn, against the named theme icon drawn alone at the same size and look.
    static QImage iconPicture(QWidget* item) { return test_support::paintedAlone(*named<QWidget>(item, "objectIcon")); }
    QImage referenceIcon(char const* name, QWidget* item)
    {
        QWidget* const shownIcon = named<QWidget>(item, "objectIcon");
        ui::controls::SvgIconWidget reference(QString::fromLatin1(name), nullptr);
        reference.resize(shownIcon->size());
        auto const* const row = dynamic_cast<ui::controls::SvgIconWidget*>(shownIcon);
        reference.setState(row ? row->state() : ui::common::State());
        return test_support::paintedAlone(reference);
    }

    static QString textOf(ObjectPtr const& object)
    {
        return object.dynamicCast<core::video::TextObjectItem>()->textInterface()->text();
    }
    static void setText(ObjectPtr const& object, QString const& text)
    {
        object.dynamicCast<core::video::TextObjectItem>()->textInterface()->setText(text);
    }
};

// Every kind shows the name its object gives; only the titles, which cannot always change their visibility, never
// offer the eye, hovered or not. Until an object is given the row shows no name and no buttons.
TEST_F(ObjectItemTest, EveryKindShowsItsNameAndTheEyeWhereVisibilityCanChange)
{
    struct Case
    {
        IObjectItem::Type type;
        char const* name;
        char const* icon;
    };
    for (Case const c :
         {Case{IObjectItem::Type::Text, nullptr, "text_icon"}, Case{IObjectItem::Type::Time, "Time", "timer_icon"},
          Case{IObjectItem::Type::EffectStack, "Effects", "effect_icon"},
          Case{IObjectItem::Type::Draw, "Draw", "draw_icon"},
          Case{IObjectItem::Type::Title, "Titles", "lower_third_icon"}}) {
        shown.clear();
        ObjectPtr const object = createObject(c.type);
        ASSERT_TRUE(object) << int(c.type);
        VideoObjectItem* const item = row(object);
        // A new text holds the words it starts with.
        EXPECT_EQ(label(item)->text(), c.name ? QString::fromLatin1(c.name) : textOf(object));
        EXPECT_EQ(item->objectId(), objectIdOf(object));
        QImage const drawnIcon = iconPicture(item);
        QImage const expectedIcon = referenceIcon(c.icon, item);
        EXPECT_EQ(drawnIcon, expectedIcon) << c.icon;
        EXPECT_EQ(eye(item)->isVisible(), object->canChangeVisibility() && !object->isVisible()) << int(c.type);
        EXPECT_FALSE(remove(item)->isVisible()) << c.name;
        hover(item);
        EXPECT_EQ(eye(item)->isVisible(), object->canChangeVisibility()) << int(c.type);
        EXPECT_TRUE(remove(item)->isVisible()) << int(c.type);
        EXPECT_TRUE(properties(item)->isVisible()) << int(c.type);
        leave();
        EXPECT_FALSE(remove(item)->isVisible()) << int(c.type);
        EXPECT_FALSE(properties(item)->isVisible()) << int(c.type);
    }

    shown.clear();
    auto bare = std::make_unique<VideoObjectItem>(&root->facades);
    VideoObjectItem* const empty = showAlone(std::move(bare));
    EXPECT_TRUE(label(empty)->text().isEmpty());
    hover(empty);
    EXPECT_FALSE(eye(empty)->isVisible());
    EXPECT_FALSE(remove(empty)->isVisible());
}

// A row made without facades reads nothing of the engine, though the application holds one: handed a hidden
// object it keeps the ID but shows no name and no eye, hovered or not, and hears none of the object's changes.
TEST_F(ObjectItemTest, WithoutFacadesTheRowShowsNoObject)
{
    ObjectPtr const object = createObject(IObjectItem::Type::Text);
    ASSERT_TRUE(object);
    object->setVisible(false);
    settle();
    auto made = std::make_unique<VideoObjectItem>(nullptr);
    made->setScene(box->id());
    made->setObject(objectIdOf(object));
    VideoObjectItem* const item = showAlone(std::move(made));
    settle();
    EXPECT_EQ(item->objectId(), objectIdOf(object));
    EXPECT_TRUE(label(item)->text().isEmpty());
    EXPECT_FALSE(eye(item)->isVisible());
    hover(item);
    EXPECT_FALSE(eye(item)->isVisible());
    EXPECT_FALSE(remove(item)->isVisible());

    setText(object, QStringLiteral("Breaking news"));
    object->setVisible(true);
    settle();
    EXPECT_TRUE(label(item)->text().isEmpty());
    EXPECT_FALSE(eye(item)->isVisible());
}

// Editing the text elsewhere renames the row; an empty text reads "<Empty>" again.
TEST_F(ObjectItemTest, TheRowFollowsTheTextOfATextObject)
{
    ObjectPtr const text = createObject(IObjectItem::Type::Text);
    VideoObjectItem* const item = row(text);
    setText(text, QStringLiteral("Breaking news"));
    settle();
    EXPECT_EQ(label(item)->text(), text->name());
    EXPECT_TRUE(label(item)->text().contains(QStringLiteral("Breaking news")));
    setText(text, QString());
    settle();
    EXPECT_EQ(label(item)->text(), QStringLiteral("<Empty>"));
}

// The eye hides the object: greyed name, closed eye that stays after the pointer leaves; clicked again it shows
// the object and goes with the pointer. A change made elsewhere shows the same way.
TEST_F(ObjectItemTest, TheEyeTogglesTheObjectAndStaysWhileItIsHidden)
{
    ObjectPtr const object = createObject(IObjectItem::Type::Text);
    VideoObjectItem* const item = row(object);
    ASSERT_TRUE(object->isVisible());
    hover(item);
    ASSERT_TRUE(eye(item)->isVisible());
    EXPECT_EQ(eye(item)->activatedStateId(), 0);
    test_support::pointerClick(eye(item));
    settle();
    EXPECT_FALSE(object->isVisible());
    EXPECT_EQ(eye(item)->activatedStateId(), 1);
    EXPECT_FALSE(label(item)->isEnabled());
    leave();
    EXPECT_TRUE(eye(item)->isVisible()) << "a hidden object keeps its eye";
    EXPECT_FALSE(remove(item)->isVisible());

    hover(item);
    test_support::pointerClick(eye(item));
    settle();
    EXPECT_TRUE(object->isVisible());
    EXPECT_EQ(eye(item)->activatedStateId(), 0);
    EXPECT_TRUE(label(item)->isEnabled());
    leave();
    EXPECT_FALSE(eye(item)->isVisible());

    object->setVisible(false);
    settle();
    EXPECT_TRUE(eye(item)->isVisible());
    EXPECT_EQ(eye(item)->activatedStateId(), 1);
    EXPECT_FALSE(label(item)->isEnabled());
    object->setVisible(true);
    settle();
    EXPECT_FALSE(eye(item)->isVisible());
}

// A row pointed at another object no longer hears the first one, while the first one's other listeners still do.
TEST_F(ObjectItemTest, AnotherObjectCutsOnlyTheRowsOwnSubscriptions)
{
    ObjectPtr const first = createObject(IObjectItem::Type::Text);
    ObjectPtr const second = createObject(IObjectItem::Type::Time);
    ASSERT_NE(first, second);
    VideoObjectItem* const item = row(first);
    QSignalSpy firstRenamed(first.data(), &IObjectItem::nameChanged);
    item->setObject(objectIdOf(second));
    settle();
    setText(first, QStringLiteral("old news"));
    first->setVisible(false);
    settle();
    EXPECT_GE(firstRenamed.count(), 1);
    EXPECT_EQ(label(item)->text(), QStringLiteral("Time"));
    EXPECT_FALSE(eye(item)->isVisible()) << "the hidden first object is not this row's any more";
    EXPECT_TRUE(label(item)->isEnabled());
}

// The buttons and the body raise the row's signals: a double click one click and one properties request, the
// keys of a focused row a click each, the right button its own signal.
TEST_F(ObjectItemTest, ClicksKeysAndButtonsRaiseTheRowsSignals)
{
    ObjectPtr const object = createObject(IObjectItem::Type::EffectStack);
    VideoObjectItem* const item = row(object);
    QSignalSpy clicked(item, &VideoObjectItem::clicked);
    QSignalSpy right(item, &VideoObjectItem::rightClicked);
    QSignalSpy props(item, &VideoObjectItem::propertiesRequired);
    QSignalSpy deletion(item, &VideoObjectItem::deletionRequired);
    ui::controls::BaseButton* const surface = body(item);
    ASSERT_NE(surface, nullptr);
    QPoint const inside(8, surface->height() / 2);

    test_support::pointerDoubleClick(surface, inside);
    settle();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(props.count(), 1);

    test_support::pointerClick(surface, Qt::RightButton, Qt::NoModifier, inside);
    settle();
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(clicked.count(), 1);

    surface->setFocus();
    for (auto const key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter})
        QTest::keyClick(surface, key);
    EXPECT_EQ(clicked.count(), 4);

    hover(item);
    test_support::pointerClick(remove(item));
    test_support::pointerClick(properties(item));
    settle();
    EXPECT_EQ(deletion.count(), 1);
    EXPECT_EQ(props.count(), 2);
    EXPECT_TRUE(object->isVisible()) << "no button but the eye acts on the object";
}

// Selected rows lie on the controls colour with the accent bar at the left edge; a row of the global box draws its
// bar and hover frame in the notification colour.
TEST_F(ObjectItemTest, SelectionAndHoverPaintTheThemesColours)
{
    ObjectPtr const object = createObject(IObjectItem::Type::Time);
    VideoObjectItem* const item = row(object);
    int const midY = item->height() / 2;
    QImage plain = picture(item);
    EXPECT_TRUE(near(plain.pixelColor(0, midY), themeColor("background")));
    EXPECT_TRUE(near(plain.pixelColor(item->width() / 2, 1), themeColor("background")));

    item->setSelected(true);
    settle();
    EXPECT_TRUE(item->isSelected());
    QImage selected = picture(item);
    EXPECT_TRUE(near(selected.pixelColor(0, midY), themeColor("accent")));
    EXPECT_TRUE(near(selected.pixelColor(1, midY), themeColor("accent")));
    EXPECT_TRUE(near(selected.pixelColor(item->width() / 2, 2), themeColor("controls")));

    hover(item);
    QImage hovered = picture(item);
    EXPECT_TRUE(near(hovered.pixelColor(item->width() / 2, 0), themeColor("accent")));
    EXPECT_TRUE(near(hovered.pixelColor(item->width() - 1, midY), themeColor("accent")));
    leave();

    item->setSelected(false);
    settle();
    EXPECT_TRUE(near(picture(item).pixelColor(0, midY), themeColor("background")));

    core::video::box::IBox* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    item->setScene(global->id());
    item->setSelected(true);
    hover(item);
    QImage globalRow = picture(item);
    EXPECT_TRUE(near(globalRow.pixelColor(0, midY), themeColor("notification")));
    EXPECT_TRUE(near(globalRow.pixelColor(item->width() / 2, 0), themeColor("notification")));
}

} // namespace items_test
