#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/file_dialog_answer.h"
#include "tests/ui/settings/settings_fixture.h"
#include "ui/controls/plain_text.h"
#include "ui/settings/common/empty_list_state_widget.h"
#include "ui/settings/view/common/choose_path_button.h"
#include "ui/settings/view/common/i_list_item.h"
#include "ui/settings/view/common/item_list.h"
#include "ui/settings/view/common/path.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace settings_common_widgets_test {

using settings_fixture::SettingsWidgets;
using ui::settings::view::common::IListItem;
using ui::settings::view::common::ItemList;
using ui::settings::view::common::Path;

class SettingsCommonWidgets : public SettingsWidgets
{
};

TEST_F(SettingsCommonWidgets, PathChangesOnlyForAnotherFolderChosen)
{
    QTemporaryDir folders;
    QDir(folders.path()).mkpath(QStringLiteral("first"));
    QDir(folders.path()).mkpath(QStringLiteral("second"));
    QString const first = folders.filePath(QStringLiteral("first"));
    QString const second = folders.filePath(QStringLiteral("second"));
    Path path(first + QStringLiteral("/"));
    path.resize(400, 40);
    showTopLevel(&path);
    EXPECT_EQ(path.path(), QDir::toNativeSeparators(first + QStringLiteral("/")));
    path.setPath(first);
    QSignalSpy changed(&path, &Path::pathChanged);

    struct Case
    {
        char const* what;
        QString typed;
        QWidget* clicked;
        int changes;
    };
    Case const cases[] = {{"cancelled", QString(), path.folderButton(), 0},
                          {"the folder shown", first, path.pathButton(), 0},
                          {"another folder", second, path.folderButton(), 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FileDialogAnswer answer;
        {
            auto const typing = test_support::answerFileDialog(c.typed, answer);
            test_support::pointerClick(c.clicked);
            ASSERT_TRUE(waitFor([&] { return answer.answered && !test_support::openFileDialog(); }));
        }
        EXPECT_EQ(answer.openedIn, first) << "the dialog starts at the folder shown";
        EXPECT_EQ(changed.count(), c.changes);
    }
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), QDir::toNativeSeparators(first));
    EXPECT_EQ(changed[0][1].toString(), QDir::toNativeSeparators(second));
    EXPECT_EQ(path.path(), QDir::toNativeSeparators(second));
}

TEST_F(SettingsCommonWidgets, PathsDeleteButtonReportsThePathAndRemovesNothing)
{
    Path path(QStringLiteral("/tmp/records"));
    path.resize(400, 40);
    showTopLevel(&path);
    EXPECT_FALSE(path.deleteButton()->isVisible());
    path.setEnabledDeletedButton(true);
    path.setFolderButtonVisible(false);
    EXPECT_TRUE(path.deleteButton()->isVisible());
    EXPECT_FALSE(path.folderButton()->isVisible());
    QSignalSpy deleted(&path, &Path::deleted);
    test_support::pointerClick(path.deleteButton());
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted[0][0].toString(), QStringLiteral("/tmp/records"));
    EXPECT_TRUE(path.isVisible());
    EXPECT_EQ(path.path(), QStringLiteral("/tmp/records"));
}

TEST_F(SettingsCommonWidgets, ChoosePathButtonReportsClicksOfBothParts)
{
    ui::settings::view::common::ChoosePathButton button;
    button.resize(300, 40);
    showTopLevel(&button);
    EXPECT_EQ(button.text(), QStringLiteral("Choose a location"));
    QSignalSpy clicked(&button, &ui::settings::view::common::ChoosePathButton::clicked);
    test_support::pointerClick(button.textButton());
    test_support::pointerClick(button.folderButton());
    EXPECT_EQ(clicked.count(), 2);
}

// A row with its two forms told by a flag, as the server and camera rows keep theirs.
class FormRow : public IListItem
{
public:
    void transtoNormalForm() override
    {
        if (!edit)
            return;
        edit = false;
        emit transormedToNormalForm();
    }
    void transToEditForm() override
    {
        if (edit)
            return;
        edit = true;
        emit transormedToEditForm();
    }
    bool isEditForm() const override { return edit; }

    bool edit = false;
};

class SettingsItemList : public SettingsWidgets
{
protected:
    void SetUp() override
    {
        SettingsWidgets::SetUp();
        list = std::make_unique<ItemList>();
        list->setBottomWidgetSpacings(normalGap, editGap);
        for (FormRow*& row : rows) {
            row = new FormRow;
            list->addItem(row);
        }
        bottom = new FormRow;
        list->setBottomItem(bottom);
    }

    void TearDown() override
    {
        list.reset();
        SettingsWidgets::TearDown();
    }

    std::vector<bool> forms() const
    {
        std::vector<bool> edits;
        for (FormRow const* const row : rows)
            edits.push_back(row->edit);
        edits.push_back(bottom->edit);
        return edits;
    }

    static constexpr int normalGap = 8;
    static constexpr int editGap = 24;
    std::unique_ptr<ItemList> list;
    FormRow* rows[3] = {};
    FormRow* bottom = nullptr;
};

TEST_F(SettingsItemList, AnEditRequestLeavesOnlyTheRequesterInItsEditFormAndSetsTheGap)
{
    struct Case
    {
        int requester; // 3: the bottom item
        std::vector<bool> forms;
        int gap;
    };
    Case const cases[] = {
        {1, {false, true, false, false}, normalGap},
        {2, {false, false, true, false}, editGap},
        {3, {false, false, false, true}, normalGap},
        {0, {true, false, false, false}, normalGap},
    };
    QSignalSpy edited(list.get(), &ItemList::itemTransformedToEditForm);
    for (FormRow* const row : rows)
        row->edit = true;
    int requests = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.requester);
        FormRow* const requester = c.requester == 3 ? bottom : rows[c.requester];
        emit requester->transToEditRequired();
        EXPECT_EQ(forms(), c.forms);
        EXPECT_EQ(list->bottomGap(), c.gap);
        EXPECT_EQ(edited.count(), ++requests);
    }
}

TEST_F(SettingsItemList, TheLastRowLeavingItsEditFormBringsTheNormalGapBack)
{
    emit rows[2]->transToEditRequired();
    ASSERT_EQ(list->bottomGap(), editGap);
    rows[2]->transtoNormalForm();
    EXPECT_EQ(list->bottomGap(), normalGap);
}

TEST_F(SettingsItemList, RepeatedNullAndForeignItemsChangeNothing)
{
    list->addItem(rows[1]);
    list->addItem(nullptr);
    EXPECT_EQ(list->count(), 3);
    QSignalSpy edited(list.get(), &ItemList::itemTransformedToEditForm);
    emit rows[1]->transToEditRequired();
    EXPECT_EQ(edited.count(), 1) << "one set of connections";

    FormRow foreign;
    QObject::connect(&foreign, &IListItem::transToEditRequired, list.get(), [] {});
    list->deleteItem(&foreign);
    list->deleteItem(bottom);
    list->deleteItem(nullptr);
    settle();
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->bottomItem(), bottom);
}

TEST_F(SettingsItemList, RowsGoByRequestByDeletionFromOutsideAndByClearButTheBottomItemStays)
{
    QPointer<FormRow> const asking = rows[0];
    emit rows[0]->deletetionRequired();
    EXPECT_EQ(list->count(), 2);
    settle();
    EXPECT_TRUE(asking.isNull()) << "deleted later";

    delete rows[1];
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0), rows[2]);

    QPointer<FormRow> const last = rows[2];
    list->clear();
    settle();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(last.isNull());
    EXPECT_EQ(list->bottomItem(), bottom);
}

TEST_F(SettingsItemList, SpacingsGivenToAnEmptyListApplyWithTheFirstRow)
{
    ItemList empty;
    int const before = empty.bottomGap();
    empty.setBottomWidgetSpacings(5, 15);
    EXPECT_EQ(empty.bottomGap(), before);
    auto* const row = new FormRow;
    row->edit = true;
    empty.insertItem(row, 7);
    EXPECT_EQ(empty.count(), 1);
    EXPECT_EQ(empty.bottomGap(), 15);
}

TEST_F(SettingsItemList, ScrollRequestsOfRowsAndBottomItemReachTheListsOwner)
{
    QSignalSpy show(list.get(), &ItemList::needShowWidgetToUser);
    emit rows[1]->needShowWidgetToUser(rows[1]);
    emit bottom->needShowWidgetToUser(bottom);
    ASSERT_EQ(show.count(), 2);
    EXPECT_EQ(show[1][0].value<QWidget*>(), bottom);
}

TEST_F(SettingsCommonWidgets, EmptyListNoticeWrapsALongTextUnderItsIcon)
{
    ui::settings::common::EmptyListStateWidget notice(QStringLiteral("common_folder"));
    notice.resize(400, 300);
    notice.setText(QStringLiteral("No IP camera has been added yet. Add one with the button below to see it here."));
    showTopLevel(&notice);
    auto* const text = notice.findChild<ui::controls::PlainText*>();
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->width(), 200);
    EXPECT_GT(text->height(), 2 * QFontMetrics(text->font()).height() - 2);
}

} // namespace settings_common_widgets_test
