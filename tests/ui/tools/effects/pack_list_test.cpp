// The pack list's rows: kept by the pack's identity across new lists, following their pack's name, pin and new-item
// mark as the catalogue changes them, the name editor opened and closed only when told, long names elided, and
// packs that leave the catalogue while shown or while their name is edited.
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/pack_list_fixture.h"

#include <QPointer>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace pack_list_test {

class PackListView : public PackListTest
{
};

TEST_F(PackListView, RowsAreKeptByPackIdentityAcrossLists)
{
    ListView* const view = showList();
    InfoPtr const a = makeInfo(QStringLiteral("Alpha"));
    InfoPtr const b = makeInfo(QStringLiteral("Beta"));
    InfoPtr const c = makeInfo(QStringLiteral("Gamma"));
    // A record of the same name is another pack: it gets a row of its own.
    InfoPtr const otherA = makeInfo(QStringLiteral("Alpha"));

    view->setInfoList({a, b, c});
    settle();
    QPointer<ItemWidget> const rowA = view->itemWidget(a);
    QPointer<ItemWidget> const rowB = view->itemWidget(b);
    QPointer<ItemWidget> const rowC = view->itemWidget(c);
    ASSERT_TRUE(rowA && rowB && rowC);
    // An open editor rides along with its row.
    view->beginEditing(c);

    struct Step
    {
        char const* what;
        std::list<InfoPtr> list;
        QStringList titles;
    };
    Step const steps[] = {
        {"reordered", {c, a, b}, {"Gamma", "Alpha", "Beta"}},
        {"null entries and repeats skipped", {nullptr, b, nullptr, c, b}, {"Beta", "Gamma"}},
        {"a dropped pack is back with a new row", {a, b, c}, {"Alpha", "Beta", "Gamma"}},
        {"a namesake", {otherA, a}, {"Alpha", "Alpha"}},
        {"empty", {}, {}},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        view->setInfoList(step.list);
        settle();
        EXPECT_EQ(titles(view), step.titles);
        EXPECT_EQ(view->findChildren<ItemWidget*>().size(), step.titles.size()) << "rows of dropped packs are gone";
        if (step.list == std::list<InfoPtr>{c, a, b}) {
            EXPECT_EQ(view->itemWidget(a), rowA.data());
            EXPECT_EQ(view->itemWidget(b), rowB.data());
            EXPECT_EQ(view->itemWidget(c), rowC.data());
            EXPECT_TRUE(rowC->isTitleEditing());
        }
    }
    EXPECT_FALSE(rowA) << "dropped at the second step";
    EXPECT_FALSE(view->itemWidget(a));
}

TEST_F(PackListView, EditorOpensAndClosesOnlyWhenTold)
{
    ListView* const view = showList();
    InfoPtr const pack = makeInfo(QStringLiteral("Winter"));
    InfoPtr const stranger = makeInfo(QStringLiteral("Stranger"));
    view->setInfoList({pack});
    settle();
    ItemWidget* const row = view->itemWidget(pack);
    ASSERT_TRUE(row);
    QSignalSpy ended(view, &ListView::endEditingRequest);

    EXPECT_EQ(row->editingTitleText(), QString());
    view->endEditing(pack);
    view->beginEditing(stranger);
    view->endEditing(stranger);
    view->beginEditing(nullptr);
    settle();
    EXPECT_FALSE(row->isTitleEditing());
    EXPECT_FALSE(view->itemWidget(stranger));

    view->beginEditing(pack);
    settle();
    ui::controls::LineEdit* const field = editor(row);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("Winter"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("Winter")) << "the whole name, to type over";
    EXPECT_FALSE(title(row)->isVisible());
    field->setText(QStringLiteral("Spring"));
    view->beginEditing(pack);
    settle();
    EXPECT_EQ(editor(row), field) << "a second begin changes nothing";
    EXPECT_EQ(row->editingTitleText(), QStringLiteral("Spring"));

    view->endEditing(pack);
    settle();
    EXPECT_FALSE(row->isTitleEditing());
    EXPECT_FALSE(editor(row)) << "deleted";
    EXPECT_TRUE(title(row)->isVisible());
    EXPECT_EQ(row->title(), QStringLiteral("Winter")) << "the name is the pack's to change";
    // An end request that arrives once the editor is closed carries no title.
    emit row->endEditingRequest();
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).value<InfoPtr>(), pack);
    EXPECT_EQ(ended.at(0).at(1).toString(), QString());
}

TEST_F(PackListView, LongNameIsElidedWithItsFullTextAsToolTip)
{
    ListView* const view = showList(240);
    InfoPtr const shortName = makeInfo(QStringLiteral("Neon"));
    InfoPtr const longName =
        makeInfo(QStringLiteral("A pack whose name is far too long for the narrow column of the panel"));
    view->setInfoList({shortName, longName});
    settle();
    EXPECT_EQ(view->itemWidget(shortName)->toolTip(), QString());
    EXPECT_TRUE(title(view->itemWidget(longName))->isRenderedTextElided());
    EXPECT_EQ(view->itemWidget(longName)->toolTip(), longName->name());

    // A rename that fits clears it, one that does not fills it again.
    longName->setName(QStringLiteral("Short now"));
    settle();
    EXPECT_EQ(view->itemWidget(longName)->toolTip(), QString());
    shortName->setName(QStringLiteral("Now this one is the pack whose name will not fit in the column"));
    settle();
    EXPECT_EQ(view->itemWidget(shortName)->toolTip(), shortName->name());
}

// The name's colour is the theme's text colour, in its hover shade while the pointer is over the row, and follows a
// change of theme in a row already shown.
TEST_F(PackListView, TitleColourFollowsHoverAndTheme)
{
    using ui::common::theme::StandardTheme;
    loadTheme(StandardTheme::night);
    ListView* const view = showList();
    InfoPtr const pack = makeInfo(QStringLiteral("Winter"));
    view->setInfoList({pack});
    settle();
    ItemWidget* const row = view->itemWidget(pack);
    test_support::moveCursorAway();
    settle();

    for (StandardTheme const which : {StandardTheme::night, StandardTheme::day}) {
        SCOPED_TRACE(test_support::themeTag(which).toStdString());
        loadTheme(which);
        test_support::moveCursorAway();
        settle();
        EXPECT_EQ(title(row)->textColor(), theme()->text().normal(0));
        test_support::moveCursorTo(row, QPoint(20, row->height() / 2));
        settle();
        EXPECT_EQ(title(row)->textColor(), theme()->text().hover(0));
        EXPECT_TRUE(pinButton(row)->isVisible());
    }
    ASSERT_NE(theme()->text().normal(0), theme()->text().hover(0)) << "the check tells the two apart";
}

// The rows of the catalogue's packs over a real engine root: a rename, a pin and a new-item mark made in the
// catalogue reach the shown row by themselves; a pack removed while shown, and one removed while its name is being
// edited, lose their rows without a request reaching the list for them.
TEST_F(PackListView, RowsFollowTheCatalogueLive)
{
    startEngine();
    int const id = createPack(QStringLiteral("Autumn"));
    int const doomed = createPack(QStringLiteral("Doomed"));
    InfoCollector packs(&root->facades);
    settle();
    ListView* const view = showList();
    auto const refresh = [&] { view->setInfoList(packs.listedInfos()); };
    QObject::connect(&packs, &InfoCollector::added, view, refresh);
    QObject::connect(&packs, &InfoCollector::removed, view, refresh);
    QObject::connect(&packs, &InfoCollector::pinnedChanged, view, refresh);
    refresh();
    settle();
    InfoPtr const info = packs.infoFromPackID(id);
    ASSERT_TRUE(info);
    ItemWidget* const row = view->itemWidget(info);
    ASSERT_TRUE(row);
    EXPECT_EQ(titles(view).front(), QStringLiteral("All Effects"));
    EXPECT_EQ(titles(view).size(), int(packs.orderedInfoList().size()) + 1);

    struct Step
    {
        char const* what;
        std::function<void()> change;
        QString title;
        bool pinned;
        bool first;
        bool marked;
    };
    Step const steps[] = {
        {"renamed", [&] { ASSERT_TRUE(catalog().renamePack(id, QStringLiteral("Fall"))); }, "Fall", false, false,
         false},
        {"pinned: first, pin shown", [&] { ASSERT_TRUE(catalog().setPackPinned(id, true)); }, "Fall", true, true,
         false},
        {"marked new", [&] { packs.setPackNotify(info, true); }, "Fall", true, true, true},
        {"unpinned, mark cleared",
         [&] {
             ASSERT_TRUE(catalog().setPackPinned(id, false));
             packs.setPackNotify(info, false);
         },
         "Fall", false, false, false},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        settle();
        ASSERT_EQ(view->itemWidget(info), row) << "the same row throughout";
        EXPECT_EQ(row->title(), step.title);
        EXPECT_EQ(pinButton(row)->isVisible(), step.pinned) << "no pointer over the list";
        EXPECT_EQ(pinButton(row)->activatedStateId(), step.pinned ? 1 : 0);
        EXPECT_EQ(rowsInOrder(view).front() == row, step.first);
        EXPECT_EQ(marker(row)->isVisible(), step.marked);
        EXPECT_FALSE(moveButton(row)->isVisible());
        EXPECT_FALSE(removeButton(row)->isVisible());
    }

    // Removed while its name is being edited: the row goes, and the end request the closing field sends is not
    // the list's to carry.
    InfoPtr const doomedInfo = packs.infoFromPackID(doomed);
    ASSERT_TRUE(doomedInfo);
    view->beginEditing(doomedInfo);
    settle();
    QPointer<ItemWidget> const doomedRow = view->itemWidget(doomedInfo);
    ASSERT_TRUE(doomedRow && doomedRow->isTitleEditing());
    editor(doomedRow)->setText(QStringLiteral("Saved"));
    QSignalSpy ended(view, &ListView::endEditingRequest);
    ASSERT_TRUE(catalog().removePack(doomed));
    made.removeAll(doomed);
    settle();
    EXPECT_FALSE(doomedRow);
    EXPECT_FALSE(view->itemWidget(doomedInfo));
    for (QList<QVariant> const& request : ended)
        EXPECT_EQ(request.at(1).toString(), QString()) << "no title for a pack gone";
    EXPECT_EQ(titles(view).count(QStringLiteral("Doomed")), 0);

    // A pack made now comes last, with its row.
    int const late = createPack(QStringLiteral("Late"));
    settle();
    ASSERT_TRUE(packs.infoFromPackID(late));
    EXPECT_EQ(titles(view).back(), QStringLiteral("Late"));
}

// Many packs: a list of hundreds is laid out at once, reversed with the very same rows, and halved with the other
// half's rows gone.
TEST_F(PackListView, ManyPacks)
{
    ListView* const view = showList();
    std::list<InfoPtr> infos;
    for (int i = 0; i < 400; ++i)
        infos.push_back(makeInfo(QStringLiteral("Pack %1").arg(i, 3, 10, QLatin1Char('0'))));
    view->setInfoList(infos);
    settle();
    ASSERT_EQ(view->findChildren<ItemWidget*>().size(), 400);
    std::map<InfoPtr, ItemWidget*> before;
    for (InfoPtr const& info : infos)
        before[info] = view->itemWidget(info);

    std::list<InfoPtr> reversed(infos.rbegin(), infos.rend());
    view->setInfoList(reversed);
    settle();
    QList<ItemWidget*> const rows = rowsInOrder(view);
    ASSERT_EQ(rows.size(), 400);
    EXPECT_EQ(rows.front()->title(), QStringLiteral("Pack 399"));
    EXPECT_EQ(rows.back()->title(), QStringLiteral("Pack 000"));
    int same = 0;
    for (InfoPtr const& info : infos)
        same += view->itemWidget(info) == before[info] ? 1 : 0;
    EXPECT_EQ(same, 400);
    EXPECT_GT(rows.back()->geometry().top(), rows.front()->geometry().bottom());

    std::list<InfoPtr> half;
    int index = 0;
    for (InfoPtr const& info : infos)
        if (index++ % 2 == 0)
            half.push_back(info);
    view->setInfoList(half);
    settle();
    EXPECT_EQ(view->findChildren<ItemWidget*>().size(), 200);
    EXPECT_EQ(titles(view).mid(0, 2), (QStringList{QStringLiteral("Pack 000"), QStringLiteral("Pack 002")}));
}

} // namespace pack_list_test
