/*
 * Gives the after-update dialog JSON texts and checks which lines its list shows, how they are
 * translated and how the dialog closes. The list tests do not show the dialog: listedTexts lays
 * the list out by hand and reads the texts from top to bottom, and the result is compared as one
 * string joined with bars. The closing test needs the modal call, so it has a fixture with a
 * window and clicks from inside whileWaiting.
 */
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/dialogs/about/about_test_support.h"
#include "ui/common/dialog_buttons.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/dialogs/after_update_dialog.h"

#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace after_update_dialog_test {

using namespace about_test;
using namespace dialog_test;
using ui::dialogs::AfterUpdateDialog;

// The texts of the changes list from top to bottom, or "(no list)" when the list has no content at all.
QStringList listedTexts(AfterUpdateDialog& dialog)
{
    auto* const area = dialog.findChild<ui::containers::scrolling::ScrollArea*>();
    // The marker keeps input that could not be read apart from a readable document without known
    // categories, whose answer is an empty list.
    if (!area || !area->widget())
        return {QStringLiteral("(no list)")};
    QWidget* const list = area->widget();
    // The dialog was never shown, so its list is given a width of 380 and the height that follows
    // from it; a layout without such a height answers -1, and 2000 is used instead.
    list->resize(380, list->layout()->heightForWidth(380) > 0 ? list->layout()->heightForWidth(380) : 2000);
    list->layout()->activate();
    QList<QPair<int, QString>> placed;
    for (auto* const text : list->findChildren<ui::controls::PlainText*>(QString(), Qt::FindDirectChildrenOnly))
        placed.append({text->y(), text->text()});
    // The order seen on screen counts, not that of creation; texts at the same y keep the order in
    // which findChildren gave them.
    std::stable_sort(placed.begin(), placed.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    QStringList result;
    for (auto const& p : placed)
        result.append(p.second);
    return result;
}

// The list's controls take their look from the interface's application object.
class AfterUpdateDialogList : public ::testing::Test
{
protected:
    ui::Application application;
};

struct ListCase
{
    char const* name;
    char const* json;
    QStringList listed;
};

// Known categories in key order (bugs, effects, features, improvements, performance), titles in upper case,
// entries below them; other keys, other letter cases and other value types are left out or shown empty.
TEST_F(AfterUpdateDialogList, ShowsTheKnownCategoriesInKeyOrder)
{
    // Joined with bars, EntriesThatAreNoTexts expects BUG FIXES||real||, since the number, the
    // object and the null each keep a line, but an empty one. ArrayDocument and EmptyObject can be
    // read and give an empty list, while a lone number counts as unreadable, like broken JSON.
    ListCase const cases[] = {
        {"PerformanceWrittenBeforeBugs",
         R"({"performance":["Faster start"],"bugs":["No crash on exit","Sound"]})",
         {"BUG FIXES", "No crash on exit", "Sound", "PERFORMANCE", "Faster start"}},
        {"AllFive",
         R"({"features":["f"],"effects":["e"],"improvements":["i"],"performance":["p"],"bugs":["b"]})",
         {"BUG FIXES", "b", "EFFECTS", "e", "FEATURES", "f", "IMPROVEMENTS", "i", "PERFORMANCE", "p"}},
        {"OtherLetterCaseAndUnknownKeys", R"({"Bugs":["x"],"news":["y"],"features":["z"]})", {"FEATURES", "z"}},
        {"ValueNotAnArray", R"({"bugs":"one fix"})", {"BUG FIXES"}},
        {"EmptyArray", R"({"bugs":[]})", {"BUG FIXES"}},
        {"EntriesThatAreNoTexts", R"({"bugs":[1,"real",{"a":1},null]})", {"BUG FIXES", "", "real", "", ""}},
        {"ArrayDocument", R"([{"bugs":["x"]}])", {}},
        {"EmptyObject", "{}", {}},
        {"NotJson", "bugs: fixed", {"(no list)"}},
        {"Empty", "", {"(no list)"}},
        {"TopLevelNumber", "5", {"(no list)"}},
        {"Truncated", R"({"bugs":["x")", {"(no list)"}},
    };
    for (ListCase const& c : cases) {
        SCOPED_TRACE(c.name);
        AfterUpdateDialog dialog(QByteArray(c.json));
        EXPECT_EQ(listedTexts(dialog).join(QLatin1Char('|')).toStdString(),
                  c.listed.join(QLatin1Char('|')).toStdString());
    }
}

TEST_F(AfterUpdateDialogList, TitlesAreTranslatedInTheirOwnContexts)
{
    FakeTranslator translator({
        {{"Mix", "Effects"}, "Effekte"},
        {{"AfterUpdateDialog", "Effects"}, "wrong context"},
        {{"AfterUpdateDialog", "Bug Fixes"}, "Fehlerbehebungen"},
        {{"Mix", "Bug Fixes"}, "wrong context"},
        {{"AfterUpdateDialog", "See what's new in version %1"}, "Neu in %1"},
    });
    QCoreApplication::installTranslator(&translator);
    AfterUpdateDialog dialog(QByteArray(R"({"effects":["e"],"bugs":["b"]})"));
    EXPECT_EQ(listedTexts(dialog).join(QLatin1Char('|')).toStdString(), "FEHLERBEHEBUNGEN|b|EFFEKTE|e");
    EXPECT_NE(textWith(dialog, QStringLiteral("Neu in 0.1.0.1")), nullptr);
    // The checks above are EXPECTs, so this line is reached even when they fail and later tests
    // see the untranslated texts.
    QCoreApplication::removeTranslator(&translator);
}

class AfterUpdateDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        window->resize(800, 600);
    }
};

// Both the cross and the "Close" button end the dialog as rejected.
TEST_F(AfterUpdateDialogTest, TheCrossAndCloseBothReject)
{
    for (char const* way : {"cross", "Close"}) {
        SCOPED_TRACE(way);
        AfterUpdateDialog dialog(QByteArray(R"({"features":["A new clock"]})"));
        whileWaiting([&] {
            ASSERT_TRUE(eventually([&] { return dialog.isVisible(); }));
            // The cast gives both arms of the choice one type, QWidget*. The cross is found by its
            // class, "Close" only among the dialog's button row.
            QWidget* const button =
                QLatin1String(way) == QLatin1String("cross")
                    ? static_cast<QWidget*>(dialog.findChild<ui::controls::IconedButton*>())
                    : buttonWithText(*dialog.findChild<ui::common::DialogButtons*>(), QStringLiteral("Close"));
            ASSERT_NE(button, nullptr);
            click(button);
            EXPECT_TRUE(eventually([&] { return !dialog.isVisible(); }));
        });
        // The steps registered above run inside this call, which returns once the click has closed
        // the dialog.
        EXPECT_EQ(dialog.showDialog(-1), QDialog::Rejected);
    }
}

} // namespace after_update_dialog_test
