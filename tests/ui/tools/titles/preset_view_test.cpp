// The title editor on a real engine root: folding, the name in the header and in the rename dialog, the animation
// list following the package, the hide-after field and its error, theme removal and its question, the "more" menu's
// entries with their dialogs and what they leave in the user's title folder, long texts, the lower third leaving
// the scene under the open editor, and the colour menu.
#include "libcore/misc/zip_writer.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/titles/preset_view_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/controls/check_box.h"
#include "ui/controls/color/color_combo_box.h"
#include "ui/controls/color/color_item.h"
#include "ui/controls/color/color_panel.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/fonts_combo_box.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/text_edit.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/tools/titles/save_dialog.h"
#include "ui/tools/titles/theme_combo_box.h"
#include "ui/tools/titles/theme_list.h"
#include "ui/tools/tool_expander.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace preset_view_test {

using namespace preset_view_fixture;
using ui::controls::ColorComboBox;
using ui::controls::ComboBox;
using ui::controls::NumberEdit;
using ui::controls::PlainText;
using ui::controls::TextEdit;
using ui::tools::lower_third::SaveLowerThirdDialog;
using ui::tools::lower_third::ThemeComboBox;

// The entries of the animation list in the order shown, "Custom" last and only for a package with its own.
QStringList const animationTexts{"None",        "Crossfade",        "Fade In Left", "Fade In Right", "Fade In Down",
                                 "Fade In Up",  "Fade In Top Left", "Back In Down", "Bounce In",     "Bounce Down",
                                 "Bounce Left", "Bounce Right",     "Bounce Up",    "Flip In X",     "Flip In Y"};
QList<int> const animationValues{0, 1, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 13, 14, 15};

QStringList listTexts(ComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The lightest grey level in the picture.
int brightestIn(QImage const& image)
{
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, qGray(image.pixel(x, y)));
    return best;
}

class PresetViewBehaviour : public PresetViewTest
{
protected:
    // Answers the save-title dialog that the step opens: the name it offered, whether "Save" was usable before the
    // edit, and then the name typed (none: cancelled).
    struct Named
    {
        bool shown = false;
        QString offered;
        bool saveAtOnce = true;
        QString title;
    };
    static void answerNameDialog(Named& named, QString const& typed, std::unique_ptr<Answer>& answer)
    {
        answer = std::make_unique<Answer>([] { return shown<SaveLowerThirdDialog>() != nullptr; },
                                          [&named, typed] {
                                              SaveLowerThirdDialog* const dialog = shown<SaveLowerThirdDialog>();
                                              QTest::qWait(50);
                                              named.shown = true;
                                              named.offered = dialog->savedName();
                                              auto* const save = buttonWithText(dialog, QStringLiteral("Save"));
                                              named.saveAtOnce = save && save->isEnabled();
                                              auto* const field = dialog->findChild<ui::controls::LineEdit*>();
                                              if (typed.isNull() || !field) {
                                                  dialog->reject();
                                                  return;
                                              }
                                              field->setFocus();
                                              field->selectAll();
                                              QTest::keyClicks(field, typed);
                                              QApplication::processEvents();
                                              QApplication::sendPostedEvents();
                                              if (save && save->isEnabled())
                                                  emit save->clicked(Qt::NoModifier);
                                              else
                                                  dialog->reject();
                                          });
    }

    // Answers the file dialog that the step opens with the path (none: cancelled), noting its folder and filter.
    struct Filed
    {
        bool shown = false;
        QString folder;
        QStringList filters;
        QString caption;
    };
    static void answerFileDialog(Filed& filed, QString const& path, std::unique_ptr<Answer>& answer)
    {
        answer = std::make_unique<Answer>([] { return shown<QFileDialog>() != nullptr; },
                                          [&filed, path] {
                                              QFileDialog* const dialog = shown<QFileDialog>();
                                              QTest::qWait(50);
                                              filed.shown = true;
                                              filed.folder = dialog->directory().absolutePath();
                                              filed.filters = dialog->nameFilters();
                                              filed.caption = dialog->windowTitle();
                                              if (path.isEmpty()) {
                                                  dialog->reject();
                                                  return;
                                              }
                                              // Typed into the name field, as the user would.
                                              dialog->setDirectory(QFileInfo(path).absolutePath());
                                              if (auto* const name =
                                                      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                                                  name->setText(QFileInfo(path).fileName());
                                              static_cast<QDialog*>(dialog)->accept();
                                          });
    }

    static QString downloads()
    {
        QString const folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QDir().mkpath(folder);
        return folder;
    }

    // A card of the theme chooser's list, with its edit and remove buttons for a saved theme (else null).
    struct ThemeCard
    {
        QWidget* card = nullptr;
        QWidget* edit = nullptr;
        QWidget* remove = nullptr;
    };
    static ui::tools::lower_third::DropDownList* shownList()
    {
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const list = qobject_cast<ui::tools::lower_third::DropDownList*>(widget))
                if (list->isVisible())
                    return list;
        return nullptr;
    }
    // Opens the chooser's list with a click and clicks what the step picks among its cards, in their order.
    bool onThemeCard(ThemeComboBox* chooser, std::function<QWidget*(QList<ThemeCard> const&)> const& pick)
    {
        bool clicked = false;
        Answer const answer([] { return shownList() != nullptr; },
                            [&] {
                                QTest::qWait(150);
                                QList<ThemeCard> cards;
                                for (auto* const card :
                                     shownList()->findChildren<ui::tools::lower_third::ActionTheme*>()) {
                                    if (!card->isVisible())
                                        continue;
                                    ThemeCard found{card};
                                    // The pencil stands left of the bin.
                                    for (auto* const button : card->findChildren<ui::controls::IconedButton*>()) {
                                        if (!button->isVisible())
                                            continue;
                                        if (!found.edit || button->x() < found.edit->x())
                                            found.edit = button;
                                        if (!found.remove || button->x() > found.remove->x())
                                            found.remove = button;
                                    }
                                    cards << found;
                                }
                                std::sort(cards.begin(), cards.end(), [](ThemeCard const& a, ThemeCard const& b) {
                                    return a.card->mapToGlobal(QPoint()).y() < b.card->mapToGlobal(QPoint()).y();
                                });
                                QWidget* const target = pick(cards);
                                if (target)
                                    clicked = clickOn(target);
                                else
                                    shownList()->window()->close();
                            });
        if (!clickOn(chooser))
            return false;
        video_panel_fixture::waitUntil([&] { return answer.ran(); }, 10000);
        settle(50);
        return clicked;
    }

    // The title's background in a colour of its own for each number.
    void recolour(int number)
    {
        Objects::TitleLine line = title().title;
        line.backgroundColor = QColor::fromHsv((number * 47) % 360, 200, 200);
        ASSERT_TRUE(objects().setTitleLine(objectId, titleId, false, line));
    }

    // Runs a menu entry of the "more" menu.
    void runEntry(QString const& entry)
    {
        ASSERT_TRUE(withMoreMenu([&](QMenu* menu) { take(menu, entry); })) << "no menu opened";
        settle(50);
    }
};

// Collapsed, only the header shows; a click on it unrolls the content and reports it, a second rolls it in. Built
// expanded, the content shows without a click.
TEST_F(PresetViewBehaviour, FoldsToItsHeaderAndReportsEachFold)
{
    open(false);
    EXPECT_FALSE(editor->isExpanded());
    EXPECT_TRUE(part<QWidget>("titleEditorSwitch")->isVisible());
    EXPECT_TRUE(part<QWidget>("titleEditorMore")->isVisible());
    EXPECT_FALSE(part<QWidget>("titleEditorContent")->isVisible());
    EXPECT_FALSE(part<QWidget>("titleEditorTheme")->isVisible());
    EXPECT_EQ(editor->titleId(), titleId);

    QSignalSpy folds(editor.get(), &PresetView::changedExpandedState);
    QWidget* const header = expander()->findChild<QWidget*>(QStringLiteral("toolExpanderHeader"));
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(clickOn(header, QPoint(int(8_dpx), header->height() / 2)));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return folds.size() == 1; }, 5000));
    EXPECT_EQ(folds.last().at(0).toInt(), titleId);
    EXPECT_TRUE(folds.last().at(1).toBool());
    EXPECT_TRUE(editor->isExpanded());
    EXPECT_TRUE(video_panel_fixture::waitUntil([&] { return part<QWidget>("titleEditorContent")->isVisible(); }));

    QTest::qWait(int(expander()->expansionDuration().count()) + 50);
    ASSERT_TRUE(clickOn(header, QPoint(int(8_dpx), header->height() / 2)));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return folds.size() == 2; }, 5000));
    EXPECT_FALSE(folds.last().at(1).toBool());
    EXPECT_FALSE(editor->isExpanded());

    editor.reset();
    open(true);
    EXPECT_TRUE(editor->isExpanded());
    EXPECT_TRUE(part<QWidget>("titleEditorContent")->isVisible());
    EXPECT_TRUE(part<QWidget>("titleEditorTheme")->isVisible());
}

// The name edited in the header is stored once the edit is finished; "Rename" offers the current name, with "Save"
// usable only after the user's edit, and stores the new one.
TEST_F(PresetViewBehaviour, TheNameIsEditedInTheHeaderAndRenameOffersIt)
{
    open();
    QWidget* const header = expander()->findChild<QWidget*>(QStringLiteral("toolExpanderHeader"));
    auto* const field = header->findChild<ui::controls::LineEdit*>();
    ASSERT_NE(field, nullptr);
    // The editor shows while the pointer is over the name.
    QWidget* const name = header->findChild<QWidget*>(QStringLiteral("toolExpanderTitle"));
    ASSERT_NE(name, nullptr);
    QPoint const over = name->mapToGlobal(QPoint(10, name->height() / 2));
    ASSERT_TRUE(
        test_support::runXdotool({QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y())}));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return field->isVisible(); }, 3000));
    typeInto(field, QStringLiteral("Harbour news"), false);
    settle(50);
    EXPECT_NE(title().name, QStringLiteral("Harbour news")) << "stored only when the edit is finished";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return title().name == QStringLiteral("Harbour news"); }, 5000));

    Named named;
    std::unique_ptr<Answer> answer;
    answerNameDialog(named, QStringLiteral("Evening"), answer);
    runEntry(QStringLiteral("Rename"));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return answer->ran(); }, 10000)) << "no name dialog";
    EXPECT_EQ(named.offered, QStringLiteral("Harbour news"));
    EXPECT_FALSE(named.saveAtOnce) << "the offered name alone cannot be saved";
    EXPECT_TRUE(video_panel_fixture::waitUntil([&] { return title().name == QStringLiteral("Evening"); }, 5000));

    // Cancelled: nothing changes.
    answerNameDialog(named, QString(), answer);
    runEntry(QStringLiteral("Rename"));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return answer->ran(); }, 10000));
    EXPECT_EQ(named.offered, QStringLiteral("Evening"));
    settle(50);
    EXPECT_EQ(title().name, QStringLiteral("Evening"));
}

// The menu holds its six entries in order, right-aligned with the button; "Duplicate" adds a title, "Remove" takes
// this one away without a question.
TEST_F(PresetViewBehaviour, TheMenuDuplicatesAndRemovesWithoutAsking)
{
    open(false);
    QStringList texts;
    QRect menuRect;
    ASSERT_TRUE(withMoreMenu([&](QMenu* menu) {
        texts = test_support::menuTexts(menu);
        menuRect = menu->geometry();
        menu->close();
    }));
    EXPECT_EQ(texts, (QStringList{"Save", "Rename", "Duplicate", "Import", "Export...", "Remove"}));
    QWidget* const more = part<QWidget>("titleEditorMore");
    int const buttonRight = more->mapToGlobal(QPoint(more->width(), 0)).x();
    EXPECT_NEAR(menuRect.right() + 1, buttonRight, 2) << "the menu's right edge lines up with the button's";
    EXPECT_GE(menuRect.top(), more->mapToGlobal(QPoint(0, 0)).y() - 2);

    int const before = objects().titleIds(objectId).size();
    runEntry(QStringLiteral("Duplicate"));
    EXPECT_TRUE(
        video_panel_fixture::waitUntil([&] { return objects().titleIds(objectId).size() == before + 1; }, 5000));

    runEntry(QStringLiteral("Remove"));
    EXPECT_TRUE(video_panel_fixture::waitUntil([&] { return !objects().titleIds(objectId).contains(titleId); }, 5000));
    EXPECT_EQ(shown<ui::common::DialogWidget>(), nullptr) << "no question";
    EXPECT_TRUE(video_panel_fixture::waitUntil([&] { return !editor->isEnabled(); }, 5000))
        << "the editor of a title gone takes no input";
    EXPECT_EQ(objects().titleIds(objectId).size(), before);
}

class PresetViewFields : public PresetViewBehaviour
{
};
class PresetViewThemes : public PresetViewBehaviour
{
};
class PresetViewFiles : public PresetViewBehaviour
{
};
class PresetViewSave : public PresetViewBehaviour
{
};
class PresetViewInput : public PresetViewBehaviour
{
};

// The switch turns the title on and off; for each package the background buttons are usable only where the package
// lets its background be coloured, the subtitle section shows only for a package with a subtitle, and the font
// lists show the lines' fonts.
TEST_F(PresetViewFields, TheSwitchAndTheFieldsFollowTheTitle)
{
    open();
    auto* const onOff = part<ui::controls::CheckBox>("titleEditorSwitch");
    ASSERT_TRUE(clickOn(onOff));
    EXPECT_TRUE(video_panel_fixture::waitUntil([&] { return title().enabled; }, 5000));
    EXPECT_TRUE(onOff->isChecked());
    ASSERT_TRUE(clickOn(onOff));
    EXPECT_TRUE(video_panel_fixture::waitUntil([&] { return !title().enabled; }, 5000));
    EXPECT_FALSE(onOff->isChecked());

    for (Objects::TitlePackage const& package : objects().titlePackages(objectId)) {
        SCOPED_TRACE(package.name.toStdString());
        ASSERT_TRUE(objects().setTitleLook(objectId, titleId, package.path));
        ASSERT_TRUE(video_panel_fixture::waitUntil(
            [&] { return part<ThemeComboBox>("titleEditorTheme")->themeId() == package.path; }, 5000));
        Objects::TitleState const state = title();
        EXPECT_EQ(part<QWidget>("titleEditorTitleBackground")->isEnabled(), state.title.backgroundEditable);
        EXPECT_EQ(part<QWidget>("titleEditorSubtitle")->isVisible(), state.showSubtitle);
        if (state.showSubtitle)
            EXPECT_EQ(part<QWidget>("titleEditorSubtitleBackground")->isEnabled(), state.subtitle.backgroundEditable);
        EXPECT_EQ(part<ui::controls::FontsComboBox>("titleEditorTitleFont")->currentFont().family(),
                  state.title.font.family());
        EXPECT_EQ(part<TextEdit>("titleEditorTitleText")->toPlainText(), state.title.text);
    }
}

// "Custom" closes the list while the package brings its own animation, and goes with a package that does not; a
// language change keeps the position selected.
TEST_F(PresetViewFields, TheAnimationListFollowsThePackage)
{
    open();
    auto* const list = part<ComboBox>("titleEditorAnimation");
    ASSERT_NE(list, nullptr);
    // A package with an animation of its own and one without, among the built-in ones.
    QString withCustom, without;
    QString const start = title().packagePath;
    for (Objects::TitlePackage const& package : objects().titlePackages(objectId)) {
        ASSERT_TRUE(objects().setTitleLook(objectId, titleId, package.path));
        (title().hasCustomAnimation ? withCustom : without) = package.path;
    }
    ASSERT_TRUE(objects().setTitleLook(objectId, titleId, start));
    settle(50);
    ASSERT_FALSE(without.isEmpty()) << "every built-in package brings its own animation";

    struct Row
    {
        char const* name;
        QString package;
        bool custom;
    };
    Row const rows[] = {{"with its own", withCustom, true}, {"without", without, false}, {"again", withCustom, true}};
    for (Row const& row : rows) {
        if (row.package.isEmpty())
            continue;
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(objects().setTitleLook(objectId, titleId, row.package));
        ASSERT_TRUE(video_panel_fixture::waitUntil(
            [&] { return list->count() == (row.custom ? 16 : 15) && title().packagePath == row.package; }, 5000));
        QStringList expected = animationTexts;
        if (row.custom)
            expected << QStringLiteral("Custom");
        EXPECT_EQ(listTexts(list), expected);
        for (int i = 0; i < animationValues.size(); ++i)
            EXPECT_EQ(list->itemData(i).toInt(), animationValues[i]) << i;
        if (row.custom)
            EXPECT_EQ(list->itemData(15).toInt(), 2);
    }

    // Chosen in the list: the title takes the entry's value, not its position.
    list->setCurrentIndex(6);
    emit list->activated(6, 0);
    EXPECT_EQ(title().animation, 8) << "Fade In Top Left";
    settle(50);
    EXPECT_EQ(list->currentIndex(), 6);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(editor.get(), &change);
    EXPECT_EQ(list->currentIndex(), 6) << "the language change kept the position";
    EXPECT_EQ(list->itemText(6), QStringLiteral("Fade In Top Left"));
}

// 0 is drawn dimmed, any other time in the label's colour; 61 typed shows 60 with the error in the error colour and
// the field in its error look, and a valid time then clears both.
TEST_F(PresetViewFields, TheHideAfterFieldDimsZeroAndStopsAtSixty)
{
    auto const theme = ui::common::currentTheme();
    ASSERT_TRUE(theme);
    QColor const normal = theme->text().pressed(0);
    QColor const dimmed = theme->text().disabled(0);
    ASSERT_NE(normal, dimmed);
    open();
    auto* const field = part<NumberEdit>("titleEditorHideAfter");
    auto* const error = part<PlainText>("titleEditorError");
    auto const typeTime = [&](QString const& digits) {
        ASSERT_TRUE(clickOn(field->lineEdit()));
        ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return field->lineEdit()->hasFocus(); }, 3000))
            << "the field took no focus";
        ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(test_support::runXdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), digits}));
        ASSERT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
        // Resting, the field draws its number with the postfix.
        part<QWidget>("titleEditorTitleText")->setFocus();
        settle(50);
    };

    struct Row
    {
        int seconds;
        bool dim;
    };
    for (Row const row : {Row{0, true}, Row{5, false}}) {
        SCOPED_TRACE(row.seconds);
        ASSERT_TRUE(objects().setTitleHideAfter(objectId, titleId, row.seconds));
        ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return field->value() == row.seconds; }, 5000));
        part<QWidget>("titleEditorTitleText")->setFocus();
        settle(50);
        QImage const picture = field->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The digits' core pixels carry their colour; the edges are blends with the ground.
        QRect const digits = field->lineEdit()->geometry().adjusted(3, 3, -3, -3);
        int const brightest =
            brightestIn(picture.copy(digits.left(), digits.top(), digits.width() / 3, digits.height()));
        QColor const expected = row.dim ? dimmed : normal;
        // Small digits never reach their full colour: nearer the dimmed grey than the normal one, or the other way.
        int const between = (qGray(dimmed.rgb()) + qGray(normal.rgb())) / 2;
        EXPECT_EQ(brightest < between, row.dim) << "the digits, at grey " << brightest;
        PlainText* postfix = nullptr;
        for (auto* const label : field->findChildren<PlainText*>())
            if (label->text() == QStringLiteral("| seconds") && label->isVisible())
                postfix = label;
        ASSERT_NE(postfix, nullptr);
        EXPECT_EQ(postfix->textColor(), expected) << "\"| seconds\"";
    }

    typeTime(QStringLiteral("61"));
    EXPECT_EQ(field->value(), 60);
    EXPECT_EQ(title().hideAfterSeconds, 60);
    EXPECT_EQ(error->text(), QStringLiteral("The maximum time is 60 seconds"));
    EXPECT_EQ(error->textColor(), theme->errorColor());
    EXPECT_TRUE(error->isVisible());

    typeTime(QStringLiteral("12"));
    EXPECT_EQ(field->value(), 12);
    EXPECT_EQ(title().hideAfterSeconds, 12);
    EXPECT_TRUE(error->text().isEmpty()) << "a valid time clears the error";
}

// Removing a saved theme asks until the user ticks "don't show again"; a cancel keeps the theme; without stored
// settings the question is always asked.
TEST_F(PresetViewThemes, RemovingAThemeAsksUntilTheUserSaysNotTo)
{
    ASSERT_TRUE(uiState()->setShowDeleteTitlePresetDialog(true) || uiState()->showDeleteTitlePresetDialog());
    open();
    auto* chooser = part<ThemeComboBox>("titleEditorTheme");
    struct Row
    {
        char const* name;
        bool withSettings;
        bool tick;
        bool confirm;
        bool asked;
        bool removed;
        bool asksAfter;
    };
    Row const rows[] = {
        {"cancelled", true, false, false, true, false, true},
        {"confirmed", true, false, true, true, true, true},
        {"ticked and cancelled", true, true, false, true, false, true},
        {"ticked and confirmed", true, true, true, true, true, false},
        {"after the tick", true, false, false, false, true, false},
        {"no settings", false, false, true, true, true, false},
    };
    int made = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.withSettings) {
            editor.reset();
            open(true, false);
            chooser = part<ThemeComboBox>("titleEditorTheme");
        }
        // A saved theme of the user's, made from the title in a colour of its own: a saved copy that looks like
        // another theme is listed once.
        // The only saved one, so that the list's one remove button is its.
        for (Objects::TitlePackage const& package : objects().titlePackages(objectId))
            if (package.saved)
                objects().removeTitlePackage(objectId, package.path);
        // A title whose package went takes another one through a report.
        settle(50);
        recolour(++made);
        ASSERT_TRUE(objects().saveTitle(objectId, titleId, QStringLiteral("Mine %1").arg(made)));
        QString const saved = title().packagePath;
        ASSERT_TRUE(QFileInfo::exists(saved));
        settle(50);

        bool asked = false;
        Answer const answer([] { return shown<ui::dialogs::StandardDialog>() != nullptr; },
                            [&] {
                                auto* const dialog = shown<ui::dialogs::StandardDialog>();
                                QTest::qWait(50);
                                asked = true;
                                if (auto* const box = dialog->findChild<ui::controls::CheckBox*>())
                                    box->setChecked(row.tick);
                                auto* const button = buttonWithText(dialog, row.confirm ? QStringLiteral("Delete")
                                                                                        : QStringLiteral("Cancel"));
                                if (button)
                                    emit button->clicked(Qt::NoModifier);
                                else
                                    dialog->reject();
                            });
        ASSERT_TRUE(onThemeCard(chooser, [](QList<ThemeCard> const& cards) {
            for (ThemeCard const& card : cards)
                if (card.remove)
                    return card.remove;
            return static_cast<QWidget*>(nullptr);
        })) << "no saved card with a remove button";
        video_panel_fixture::waitUntil([&] { return asked || !QFileInfo::exists(saved); }, row.asked ? 10000 : 1000);
        settle(50);
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(QFileInfo::exists(saved), !row.removed);
        EXPECT_EQ(uiState()->showDeleteTitlePresetDialog(), row.asksAfter);
    }
}

// A card chosen in the list gives the title its look; the pencil of a saved card offers the theme's name in "Edit
// Preset Name" and renames the theme.
TEST_F(PresetViewThemes, TheListChoosesAndRenamesThemes)
{
    recolour(1);
    ASSERT_TRUE(objects().saveTitle(objectId, titleId, QStringLiteral("Mine")));
    QString const saved = title().packagePath;
    open();
    auto* const chooser = part<ThemeComboBox>("titleEditorTheme");

    // The last card is a built-in theme other than the saved one the title is on.
    QSignalSpy chosen(chooser, &ThemeComboBox::themeChosen);
    int count = 0;
    ASSERT_TRUE(onThemeCard(chooser, [&](QList<ThemeCard> const& cards) {
        count = cards.size();
        return cards.isEmpty() ? nullptr : cards.last().card;
    }));
    EXPECT_EQ(count, 4) << "one saved theme and the three built-in ones";
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return title().packagePath != saved; }, 5000));
    EXPECT_EQ(chooser->themeId(), title().packagePath) << "the box shows the theme taken";

    Named named;
    std::unique_ptr<Answer> answer;
    answerNameDialog(named, QStringLiteral("Renamed"), answer);
    ASSERT_TRUE(onThemeCard(chooser, [](QList<ThemeCard> const& cards) {
        for (ThemeCard const& card : cards)
            if (card.edit)
                return card.edit;
        return static_cast<QWidget*>(nullptr);
    }));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return answer->ran(); }, 10000)) << "no name dialog";
    EXPECT_EQ(named.offered, QStringLiteral("Mine"));
    EXPECT_FALSE(named.saveAtOnce);
    // The saved theme carries its new name (its file is written anew under it).
    auto const savedNames = [&] {
        QStringList names;
        for (Objects::TitlePackage const& package : objects().titlePackages(objectId))
            if (package.saved)
                names << package.name;
        return names;
    };
    EXPECT_TRUE(video_panel_fixture::waitUntil([&] { return savedNames() == QStringList{"Renamed"}; }, 5000))
        << savedNames().join(QLatin1Char(',')).toStdString();
}

// Import refuses a damaged, a foreign and a hostile package, leaving the user's title folder as it was and the title
// on its theme; a good package is taken. Both dialogs open in the download folder with the title file filter.
TEST_F(PresetViewFiles, ImportRefusesBadPackagesAndExportWritesOne)
{
    open();
    QString const folder = downloads();
    QTemporaryDir const work;
    ASSERT_TRUE(work.isValid());

    // Export first: the package written names the title in its description.
    Filed filed;
    std::unique_ptr<Answer> answer;
    QString const exported = folder + QStringLiteral("/Evening show.vzlt2");
    answerFileDialog(filed, exported, answer);
    runEntry(QStringLiteral("Export..."));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return answer->ran(); }, 10000)) << "no save dialog";
    EXPECT_EQ(filed.folder, QDir(folder).absolutePath());
    EXPECT_EQ(filed.filters, QStringList{QStringLiteral("Title file (*.vzlt2)")});
    EXPECT_EQ(filed.caption, QStringLiteral("Export..."));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return QFileInfo::exists(exported); }, 5000));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), exported, QStringLiteral("meta-info.json")});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    QJsonObject const meta = QJsonDocument::fromJson(unzip.readAllStandardOutput()).object();
    EXPECT_EQ(meta.value(QStringLiteral("name")).toString(), QStringLiteral("Evening show"));

    // Packages that must not be taken.
    auto const zipOf = [&](QString const& name, QList<QPair<QString, QByteArray>> const& entries) {
        QString const path = work.filePath(name);
        core::misc::ZipWriter zip(path);
        for (auto const& [entry, contents] : entries)
            EXPECT_TRUE(zip.addEntry(entry, contents)) << entry.toStdString();
        EXPECT_TRUE(zip.closeZip());
        return path;
    };
    QByteArray const metaInfo = QJsonDocument(meta).toJson();
    QString const escaped = QDir::homePath() + QStringLiteral("/escaped.txt");
    QString const damaged = work.filePath(QStringLiteral("damaged.vzlt2"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QFile good(exported);
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        // The first half of a real package: a ZIP without its directory.
        QByteArray const bytes = good.readAll();
        file.write(bytes.left(bytes.size() / 2));
    }
    struct Row
    {
        char const* name;
        QString path;
    };
    Row const rows[] = {
        {"cut short", damaged},
        {"not an archive",
         [&] {
             QString const path = work.filePath(QStringLiteral("text.vzlt2"));
             QFile file(path);
             file.open(QIODevice::WriteOnly);
             file.write("this is not a title\n");
             return path;
         }()},
        {"foreign archive", zipOf(QStringLiteral("foreign.vzlt2"), {{QStringLiteral("readme.txt"), "hello"}})},
        {"member climbing out",
         zipOf(QStringLiteral("climbing.vzlt2"), {{QStringLiteral("meta-info.json"), metaInfo},
                                                  {QStringLiteral("../../../../../../escaped.txt"), "out"}})},
        {"absolute member",
         zipOf(QStringLiteral("absolute.vzlt2"), {{QStringLiteral("meta-info.json"), metaInfo}, {escaped, "out"}})},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList const before = userPackages();
        QString const look = title().packagePath;
        answerFileDialog(filed, row.path, answer);
        runEntry(QStringLiteral("Import"));
        ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return answer->ran(); }, 10000)) << "no open dialog";
        EXPECT_EQ(filed.folder, QDir(folder).absolutePath()) << "the download folder every time";
        EXPECT_EQ(filed.caption, QStringLiteral("Import"));
        settle(100);
        EXPECT_EQ(userPackages(), before) << "nothing copied, nothing half-copied";
        EXPECT_EQ(title().packagePath, look);
        EXPECT_FALSE(QFileInfo::exists(escaped));
    }

    // The package exported before is taken: one more package of the user's, and the title on it.
    QStringList const before = userPackages();
    answerFileDialog(filed, exported, answer);
    runEntry(QStringLiteral("Import"));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return answer->ran(); }, 10000));
    EXPECT_TRUE(video_panel_fixture::waitUntil([&] { return userPackages().size() == before.size() + 1; }, 5000));
    EXPECT_TRUE(QFileInfo(title().packagePath).absolutePath() == userTitleFolder());

    // A cancelled dialog does nothing.
    QStringList const kept = userPackages();
    answerFileDialog(filed, QString(), answer);
    runEntry(QStringLiteral("Import"));
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return answer->ran(); }, 10000));
    settle(50);
    EXPECT_EQ(userPackages(), kept);
}

// Names typed into "Save", hostile ones included: each ends as one package inside the user's title folder.
TEST_F(PresetViewSave, SavedNamesMakeOnePackageInTheUsersFolder)
{
    open();
    struct Row
    {
        char const* name;
        QString typed;
    };
    Row const rows[] = {
        {"a slash", QStringLiteral("/")},
        {"dots", QStringLiteral("..")},
        {"blanks only", QStringLiteral("   ")},
        {"thousands of characters", QString(5000, QLatin1Char('n'))},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList const before = userPackages();
        Named named;
        std::unique_ptr<Answer> answer;
        answerNameDialog(named, row.typed, answer);
        runEntry(QStringLiteral("Save"));
        ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return answer->ran(); }, 20000)) << "no name dialog";
        EXPECT_TRUE(named.offered.isEmpty()) << "Save starts from an empty name";
        ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return userPackages().size() == before.size() + 1; }, 5000));
        EXPECT_EQ(QFileInfo(title().packagePath).absolutePath(), userTitleFolder());
    }
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/.vzlt2")));
}

// A text of 100,000 characters pasted into each field reaches the title whole, without hanging the editor.
TEST_F(PresetViewInput, HugePastedTextsReachTheTitle)
{
    open();
    QString const huge = QString(100000, QLatin1Char('w'));
    for (char const* name : {"titleEditorTitleText", "titleEditorSubtitleText"}) {
        SCOPED_TRACE(name);
        auto* const field = part<TextEdit>(name);
        if (!field->isVisible())
            continue;
        // A field that limits its length keeps the first characters.
        int const kept = field->maxLength() >= 0 ? std::min(field->maxLength(), int(huge.size())) : int(huge.size());
        QApplication::clipboard()->setText(huge);
        QElapsedTimer clock;
        clock.start();
        typeInto(field, QString(), false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        settle(50);
        EXPECT_LE(field->toPlainText().size(), kept);
        EXPECT_FALSE(field->toPlainText().isEmpty());
        EXPECT_TRUE(huge.startsWith(field->toPlainText()));
        bool const subtitle = QByteArray(name) == "titleEditorSubtitleText";
        EXPECT_EQ((subtitle ? title().subtitle : title().title).text, field->toPlainText())
            << "the title holds what the field shows";
        EXPECT_LT(clock.elapsed(), 20000);
    }
}

// The lower third taken out of the scene under the open editor: the editor empties and takes no input, and a
// click on its menu button opens nothing.
TEST_F(PresetViewInput, TheObjectLeavingTheSceneEmptiesTheEditor)
{
    ui::controls::TextEdit* field = nullptr;
    open();
    field = part<TextEdit>("titleEditorTitleText");
    field->setText(QStringLiteral("Shown"));
    settle(50);
    ASSERT_TRUE(objects().removeObject(objectId));
    object.reset();
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return !editor->isEnabled(); }, 5000));
    EXPECT_TRUE(field->toPlainText().isEmpty());
    bool menuOpened = false;
    Answer const closer([] { return openMenu() != nullptr; },
                        [&] {
                            menuOpened = true;
                            openMenu()->close();
                        });
    ASSERT_TRUE(clickOn(part<QWidget>("titleEditorMore")));
    QTest::qWait(500);
    EXPECT_FALSE(menuOpened) << "no menu for a title gone";
}

// The colour menu opens under its button; each colour picked in it changes the title at once, while it is open.
TEST_F(PresetViewInput, TheColourMenuOpensUnderTheButtonAndEachPickCounts)
{
    open();
    struct Row
    {
        char const* button;
        bool subtitle;
        bool background;
    };
    Row const rows[] = {
        {"titleEditorTitleColor", false, false},
        {"titleEditorTitleBackground", false, true},
        {"titleEditorSubtitleColor", true, false},
        {"titleEditorSubtitleBackground", true, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.button);
        auto* const button = part<ColorComboBox>(row.button);
        if (!button->isVisible() || !button->isEnabled())
            continue; // the package leaves this colour alone
        auto const colourOf = [&] {
            Objects::TitleLine const line = row.subtitle ? title().subtitle : title().title;
            return row.background ? line.backgroundColor : line.textColor;
        };
        QRect popup;
        QList<QColor> picked, stored;
        Answer const answer([] { return openMenu() && openMenu()->isVisible(); },
                            [&] {
                                QMenu* const menu = openMenu();
                                QTest::qWait(100);
                                popup = menu->geometry();
                                QList<ui::controls::ColorItem*> swatches;
                                for (auto* const item : menu->findChildren<ui::controls::ColorItem*>())
                                    if (item->isVisible() && item->color().alpha() == 255 &&
                                        item->color() != colourOf() &&
                                        (swatches.isEmpty() || swatches.last()->color() != item->color()))
                                        swatches << item;
                                for (int i = 0; i < 2 && i < swatches.size(); ++i) {
                                    picked << swatches[i * (swatches.size() - 1)]->color();
                                    clickOn(swatches[i * (swatches.size() - 1)]);
                                    video_panel_fixture::waitUntil([&] { return colourOf() == picked.last(); }, 3000);
                                    stored << colourOf();
                                }
                                menu->close();
                            });
        ASSERT_TRUE(clickOn(button));
        ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return answer.ran(); }, 10000)) << "no colour menu";
        settle(50);
        QPoint const bottomLeft = button->mapToGlobal(QPoint(0, button->height()));
        EXPECT_NEAR(popup.top(), bottomLeft.y(), 24) << "under the button";
        EXPECT_GE(popup.top(), bottomLeft.y() - 2);
        EXPECT_NEAR(popup.left(), bottomLeft.x(), 24);
        ASSERT_EQ(picked.size(), 2);
        EXPECT_EQ(stored, picked) << "each pick reached the title while the menu was open";
        EXPECT_TRUE(video_panel_fixture::waitUntil([&] { return button->color() == picked.last(); }, 3000));
    }
}

} // namespace preset_view_test
