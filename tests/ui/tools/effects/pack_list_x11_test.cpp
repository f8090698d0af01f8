// The pack rows used as a person uses them on an X display: the pointer over a row shows the buttons its pack
// allows, a click picks, a double click starts editing without picking, the pin button asks by the row's state, and
// the name is typed in place, Return ending and Escape cancelling the edit.
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/pack_list_fixture.h"
#include "tests/ui/x_keys.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace pack_list_test {

class PackRowsOnX11 : public PackListTest
{
protected:
    static bool pointAt(QWidget* widget, QPoint offset = QPoint())
    {
        // A list just given new rows lays them out later: aim where the widget will be.
        QList<QWidget*> chain;
        for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            chain.prepend(parent);
        for (QWidget* const parent : chain)
            if (parent->layout())
                parent->layout()->activate();
        QPoint const global = widget->mapToGlobal(widget->rect().center() + offset);
        return test_support::runXdotool(
            {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    }

    static bool clickOn(QWidget* widget, int repeat = 1, QPoint offset = QPoint())
    {
        if (!pointAt(widget, offset))
            return false;
        QStringList arguments{QStringLiteral("click")};
        if (repeat > 1)
            arguments << QStringLiteral("--repeat") << QString::number(repeat) << QStringLiteral("--delay")
                      << QStringLiteral("60");
        arguments << QStringLiteral("1");
        return test_support::runXdotool(arguments);
    }

    static bool away() { return test_support::runXdotool({QStringLiteral("mousemove"), "0", "0"}); }

    // A presenter's part in editing: the list opens and closes the editor when its rows ask.
    static void editOnRequest(ListView* view)
    {
        QObject::connect(view, &ListView::beginEditingRequest, view,
                         [view](InfoPtr const& info) { view->beginEditing(info); });
        QObject::connect(view, &ListView::cancelEditingRequest, view,
                         [view](InfoPtr const& info) { view->endEditing(info); });
        QObject::connect(view, &ListView::endEditingRequest, view,
                         [view](InfoPtr const& info) { view->endEditing(info); });
    }
};

TEST_F(PackRowsOnX11, PointerShowsTheButtonsThePackAllows)
{
    struct Case
    {
        char const* what;
        bool removable;
        bool movable;
        bool pinned;
    };
    Case const cases[] = {
        {"plain pack", true, true, false},
        {"pinned pack", true, true, true},
        {"built-in pack: neither removed nor filled", false, false, false},
        {"removable only", true, false, false},
        {"pinned, takes effects only", false, true, true},
    };
    ListView* const view = showList();
    std::list<InfoPtr> infos;
    for (Case const& c : cases) {
        InfoPtr const info = makeInfo(QString::fromLatin1(c.what), c.removable, c.movable);
        info->setPinned(c.pinned);
        infos.push_back(info);
    }
    view->setInfoList(infos);
    settle();
    ASSERT_TRUE(away());
    auto info = infos.begin();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ItemWidget* const row = view->itemWidget(*info++);
        ASSERT_TRUE(row);
        ASSERT_TRUE(away());
        settle();
        EXPECT_FALSE(moveButton(row)->isVisible());
        EXPECT_EQ(pinButton(row)->isVisible(), c.pinned);
        EXPECT_FALSE(removeButton(row)->isVisible());
        // The buttons keep their room while hidden: the title does not move when they show.
        int const titleWidth = title(row)->width();

        ASSERT_TRUE(pointAt(row, QPoint(-60, 0)));
        ASSERT_TRUE(waitFor([&] { return pinButton(row)->isVisible(); }));
        settle();
        EXPECT_EQ(moveButton(row)->isVisible(), c.movable);
        EXPECT_EQ(removeButton(row)->isVisible(), c.removable);
        EXPECT_EQ(title(row)->width(), titleWidth);
        EXPECT_EQ(pinButton(row)->activatedStateId(), c.pinned ? 1 : 0);
    }
}

TEST_F(PackRowsOnX11, ClickPicksAndDoubleClickOnlyEdits)
{
    ListView* const view = showList();
    InfoPtr const pack = makeInfo(QStringLiteral("Winter"));
    view->setInfoList({pack});
    editOnRequest(view);
    settle();
    ItemWidget* const row = view->itemWidget(pack);
    QSignalSpy picked(view, &ListView::picked);
    QSignalSpy begun(view, &ListView::beginEditingRequest);

    ASSERT_TRUE(clickOn(row, 1, QPoint(-60, 0)));
    ASSERT_TRUE(waitFor([&] { return picked.count() == 1; }));
    EXPECT_EQ(picked.at(0).at(0).value<InfoPtr>(), pack);
    EXPECT_EQ(begun.count(), 0);

    ASSERT_TRUE(away());
    ASSERT_TRUE(clickOn(row, 2, QPoint(-50, 0)));
    ASSERT_TRUE(waitFor([&] { return begun.count() == 1; }));
    EXPECT_TRUE(row->isTitleEditing());
    // Long enough for a held-back single click to have come.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_EQ(picked.count(), 1) << "a double click does not also open the pack";
}

TEST_F(PackRowsOnX11, PinButtonAsksByTheRowsState)
{
    ListView* const view = showList();
    InfoPtr const pack = makeInfo(QStringLiteral("Winter"));
    view->setInfoList({pack});
    settle();
    ItemWidget* const row = view->itemWidget(pack);
    QSignalSpy pin(view, &ListView::pinRequest);
    QSignalSpy unpin(view, &ListView::unpinRequest);
    QSignalSpy moveTo(view, &ListView::moveToRequest);
    QSignalSpy remove(view, &ListView::removeRequest);
    QSignalSpy picked(view, &ListView::picked);

    ASSERT_TRUE(pointAt(row, QPoint(-60, 0)));
    ASSERT_TRUE(waitFor([&] { return pinButton(row)->isVisible(); }));
    ASSERT_TRUE(clickOn(pinButton(row)));
    ASSERT_TRUE(waitFor([&] { return pin.count() == 1; }));
    EXPECT_EQ(unpin.count(), 0);
    // The list does not pin: the pack does, and the row follows it.
    pack->setPinned(true);
    settle();
    ASSERT_TRUE(away());
    ASSERT_TRUE(clickOn(pinButton(row)));
    ASSERT_TRUE(waitFor([&] { return unpin.count() == 1; }));
    EXPECT_EQ(pin.count(), 1);
    ASSERT_TRUE(clickOn(moveButton(row)));
    ASSERT_TRUE(waitFor([&] { return moveTo.count() == 1; }));
    ASSERT_TRUE(away());
    ASSERT_TRUE(clickOn(removeButton(row)));
    ASSERT_TRUE(waitFor([&] { return remove.count() == 1; }));
    for (QSignalSpy* const spy : {&pin, &unpin, &moveTo, &remove})
        EXPECT_EQ(spy->at(0).at(0).value<InfoPtr>(), pack);
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_EQ(picked.count(), 0) << "a button's click is not the row's";
}

// The name typed in place: Return ends with the typed text; Escape cancels, and the end request that follows finds
// the editor gone and carries nothing; clicking elsewhere ends as Return does.
TEST_F(PackRowsOnX11, NameIsTypedInPlace)
{
    ListView* const view = showList();
    InfoPtr const pack = makeInfo(QStringLiteral("Winter"));
    InfoPtr const other = makeInfo(QStringLiteral("Other"));
    view->setInfoList({pack, other});
    editOnRequest(view);
    settle();
    ItemWidget* const row = view->itemWidget(pack);
    QSignalSpy ended(view, &ListView::endEditingRequest);
    QSignalSpy cancelled(view, &ListView::cancelEditingRequest);

    struct Case
    {
        char const* what;
        QStringList keys;
        bool clickOther;
        int cancels;
        QString title;
    };
    Case const cases[] = {
        {"typed, Return", {"S", "p", "r", "i", "n", "g", "Return"}, false, 0, "Spring"},
        {"typed, Escape", {"S", "u", "m", "Escape"}, false, 1, ""},
        {"blanks, Return: the presenter keeps the name", {"space", "space", "Return"}, false, 0, "  "},
        {"typed, then a click elsewhere", {"F", "a", "l", "l"}, true, 0, "Fall"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ended.clear();
        cancelled.clear();
        ASSERT_TRUE(away());
        ASSERT_TRUE(clickOn(row, 2, QPoint(-50, 0)));
        ASSERT_TRUE(waitFor([&] { return row->isTitleEditing(); }));
        ASSERT_TRUE(waitFor([&] { return editor(row)->hasFocus(); }));
        ASSERT_TRUE(test_support::pressKeys(c.keys));
        if (c.clickOther)
            ASSERT_TRUE(clickOn(view->itemWidget(other), 1, QPoint(-60, 0)));
        ASSERT_TRUE(waitFor([&] { return !ended.isEmpty() && !row->isTitleEditing(); }));
        settle();
        EXPECT_EQ(cancelled.count(), c.cancels);
        ASSERT_EQ(ended.count(), 1);
        EXPECT_EQ(ended.at(0).at(0).value<InfoPtr>(), pack);
        EXPECT_EQ(ended.at(0).at(1).toString(), c.title);
        EXPECT_EQ(row->title(), QStringLiteral("Winter")) << "only the pack renames the row";
    }
}

} // namespace pack_list_test
