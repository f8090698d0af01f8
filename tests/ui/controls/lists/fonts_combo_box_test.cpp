#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/combo_box/combo_box_model.h"
#include "ui/controls/combo_box/combo_box_view.h"
#include "ui/controls/fonts_combo_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/settings/settings.h"

#include <QFontDatabase>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(lists_widgets);

namespace {

using ui::controls::ComboBox;
using ui::controls::ComboBoxModel;
using ui::controls::ComboBoxView;
using ui::controls::FontsComboBox;

// Font choosers on interface settings of their own, on a settings store of their own (every test runs in a fresh
// home folder), with a real application object for the theme. At 72 DPI a design point is a pixel.
class FontsComboBoxTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        settings = std::make_unique<ui::settings::Settings>();
    }

    void TearDown() override
    {
        boxes.clear();
        settings.reset();
        ThemedWidgets::TearDown();
    }

    FontsComboBox* makeBox(bool preview = true)
    {
        boxes.push_back(std::make_unique<FontsComboBox>(preview, settings.get()));
        return boxes.back().get();
    }

    // The settings are saved and made again from the store, as at the next start; the choosers go first.
    void restartSettings()
    {
        boxes.clear();
        settings->save(true);
        settings = std::make_unique<ui::settings::Settings>();
    }

    static ComboBox* combo(FontsComboBox* box) { return box->findChild<ComboBox*>(); }

    // The row of the family as the open list holds it.
    static ComboBoxModel::Item row(FontsComboBox* box, QString const& family)
    {
        QAbstractItemModel* const model = box->findChild<ComboBoxView*>()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            auto const item = model->index(i, 0).data(Qt::UserRole).value<ComboBoxModel::Item>();
            if (item.text() == family)
                return item;
        }
        ADD_FAILURE() << "no row " << family.toStdString();
        return ComboBoxModel::Item();
    }

    // A click on the row's pin in the open list, as the list's painter makes it.
    static void pinByUser(FontsComboBox* box, QString const& family, bool pinned)
    {
        QAbstractItemModel* const model = box->findChild<ComboBoxView*>()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data(Qt::UserRole).value<ComboBoxModel::Item>().text() == family)
                model->setData(model->index(i, 0), pinned, ComboBoxModel::PinnedRole);
    }

    static QStringList families() { return QFontDatabase().families(); }

    std::unique_ptr<ui::settings::Settings> settings;
    std::vector<std::unique_ptr<FontsComboBox>> boxes;
};

TEST_F(FontsComboBoxTest, ListsEveryFamilyInItsOwnFaceOrTheThemeFont)
{
    QStringList const all = FontsComboBox::offeredFamilies();
    ASSERT_GE(all.size(), 2);
    ASSERT_TRUE(all.contains(QStringLiteral("Roboto")));
    FontsComboBox* const preview = makeBox(true);
    FontsComboBox* const plain = makeBox(false);
    ComboBox* const list = combo(preview);
    ASSERT_EQ(list->count(), all.size());
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ(list->itemText(i), all.at(i));
    EXPECT_EQ(list->height(), 30);
    EXPECT_TRUE(list->searchEnabled());
    EXPECT_EQ(preview->findChild<ui::controls::LineEdit*>()->placeholderText(), QStringLiteral("Search..."));

    QFont const themeFont = ui::common::currentTheme()->textFont();
    for (QString const& family : {all.first(), all.last()}) {
        EXPECT_EQ(row(preview, family).font().family(), family);
        EXPECT_EQ(row(preview, family).font().pixelSize(), themeFont.pixelSize());
        EXPECT_EQ(row(plain, family).font().family(), themeFont.family());
        EXPECT_FALSE(row(plain, family).isPinned());
    }

    preview->resize(240, 30);
    showTopLevel(preview);
    test_support::keepWidgetPicture(*preview, QStringLiteral("fonts_combo_box"));
}

// TeX's math and symbol fonts, as LyX installs them for every program of the machine: their glyphs stand where
// letters are, so that a title set in one shows symbols. Loaded from the files, so that the test does not depend on
// what the machine's font configuration lists.
TEST_F(FontsComboBoxTest, LeavesOutTexMathFonts)
{
    QStringList const texFonts{QStringLiteral("cmex10"),   QStringLiteral("cmmi10"),  QStringLiteral("cmr10"),
                               QStringLiteral("cmsy10"),   QStringLiteral("esint10"), QStringLiteral("eufm10"),
                               QStringLiteral("msam10"),   QStringLiteral("msbm10"),  QStringLiteral("rsfs10"),
                               QStringLiteral("stmary10"), QStringLiteral("wasy10")};
    for (QString const& name : texFonts) {
        QString const file = QStringLiteral("/usr/share/fonts/truetype/lyx/%1.ttf").arg(name);
        ASSERT_GE(QFontDatabase::addApplicationFont(file), 0) << file.toStdString() << " (Debian's fonts-lyx)";
    }
    QStringList const installed = families();
    QStringList const offered = FontsComboBox::offeredFamilies();
    for (QString const& name : texFonts) {
        EXPECT_TRUE(installed.contains(name, Qt::CaseInsensitive)) << name.toStdString();
        EXPECT_FALSE(offered.contains(name, Qt::CaseInsensitive)) << name.toStdString() << " is offered";
    }
    // The text families stay, among them the theme's own and the fonts that only look like the TeX names.
    EXPECT_TRUE(offered.contains(QStringLiteral("Roboto")));
    ComboBox* const list = combo(makeBox(false));
    ASSERT_EQ(list->count(), offered.size());
    EXPECT_EQ(list->findText(QStringLiteral("cmex10")), -1);
}

// The font database names a family once per foundry when several make it: the URW fonts as "C059 [urw]" and
// "C059 [UKWN]". The list offers each family once, by its own name, which is what a text sets; a family saved or
// pinned under a foundry's name finds that row.
TEST_F(FontsComboBoxTest, OffersEachFamilyOnceWhateverItsFoundries)
{
    QStringList byFoundry;
    for (QString const& family : families())
        if (family.endsWith(QLatin1Char(']')) && family.contains(QStringLiteral(" [")))
            byFoundry.append(family);
    if (byFoundry.isEmpty())
        GTEST_SKIP() << "no family of more than one foundry installed (Debian's fonts-urw-base35 has them)";
    QStringList const offered = FontsComboBox::offeredFamilies();
    for (QString const& family : offered) {
        EXPECT_FALSE(family.contains(QLatin1Char('['))) << family.toStdString();
        EXPECT_EQ(offered.count(family), 1) << family.toStdString();
    }
    QString const foundried = byFoundry.first();
    QString const bare = foundried.left(foundried.indexOf(QStringLiteral(" ["))).trimmed();
    EXPECT_TRUE(offered.contains(bare)) << bare.toStdString();

    settings->updatePinnedFont(foundried, true);
    FontsComboBox* const box = makeBox(false);
    ComboBox* const list = combo(box);
    EXPECT_EQ(list->count(), offered.size());
    EXPECT_EQ(list->findText(foundried), -1);
    EXPECT_TRUE(row(box, bare).isPinned());
    box->setCurrentFont(QFont(foundried));
    EXPECT_EQ(list->currentText(), bare);
    EXPECT_EQ(box->currentFont().family(), bare);

    // Unpinning the row takes the foundry's pin along: left behind, it pinned the family again at the next start.
    pinByUser(box, bare, false);
    EXPECT_TRUE(settings->pinnedFonts().isEmpty());
    EXPECT_FALSE(row(box, bare).isPinned());
}

// The box holds its field's height: a layout or an owner that gives it less used to cut off the field's bottom edge.
TEST_F(FontsComboBoxTest, KeepsTheFieldsHeight)
{
    QWidget owner;
    FontsComboBox* const box = makeBox(false);
    box->setParent(&owner);
    box->setGeometry(0, 0, 240, 26);
    owner.resize(260, 60);
    showTopLevel(&owner);
    EXPECT_EQ(box->height(), 30);
    EXPECT_EQ(combo(box)->geometry(), QRect(0, 0, 240, 30));
    box->setParent(nullptr);
}

// A translator that knows the one text of the search field.
class FontsComboBoxTestTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const* disambiguation, int n) const override
    {
        if (QByteArray(context) == "DrawTab" && QByteArray(source) == "Search...")
            return QStringLiteral("Suchen...");
        return QTranslator::translate(context, source, disambiguation, n);
    }
};

TEST_F(FontsComboBoxTest, TheSearchFieldFollowsTheLanguage)
{
    FontsComboBox* const box = makeBox();
    auto const placeholder = [box] { return box->findChild<ui::controls::LineEdit*>()->placeholderText(); };
    FontsComboBoxTestTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(placeholder(), QStringLiteral("Suchen..."));
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(placeholder(), QStringLiteral("Search..."));
}

TEST_F(FontsComboBoxTest, CurrentFontIsTheFamilyShown)
{
    FontsComboBox* const box = makeBox();
    QSignalSpy changed(box, &FontsComboBox::fontChanged);
    box->setCurrentFont(QFont(QStringLiteral("Roboto"), 31, QFont::Bold, true));
    EXPECT_EQ(combo(box)->currentText(), QStringLiteral("Roboto"));
    QFont const current = box->currentFont();
    EXPECT_EQ(current.family(), QStringLiteral("Roboto"));
    EXPECT_FALSE(current.italic());
    EXPECT_FALSE(current.resolve() & QFont::SizeResolved);
    EXPECT_FALSE(current.resolve() & QFont::WeightResolved);
    // Setting the font is no choice of the user's.
    EXPECT_EQ(changed.count(), 0);
    emit combo(box)->activated(1, 0);
    EXPECT_EQ(changed.count(), 1);
}

// A pin made in one chooser is saved at once and shows in every other chooser alive, and in a new one after a
// restart of the settings.
TEST_F(FontsComboBoxTest, APinReachesEveryChooserAndOutlivesARestart)
{
    QString const family = FontsComboBox::offeredFamilies().last();
    FontsComboBox* const first = makeBox();
    FontsComboBox* const second = makeBox();
    QSignalSpy pinnedSpy(settings.get(), &ui::settings::Settings::pinnedFontChanged);

    pinByUser(first, family, true);
    EXPECT_EQ(settings->pinnedFonts(), QStringList{family});
    // Saved at once: a second object read from the store now holds it.
    EXPECT_EQ(ui::settings::Settings().pinnedFonts(), QStringList{family});
    ASSERT_EQ(pinnedSpy.count(), 1);
    EXPECT_EQ(pinnedSpy.at(0).at(0).toString(), family);
    EXPECT_TRUE(pinnedSpy.at(0).at(1).toBool());
    EXPECT_TRUE(row(first, family).isPinned());
    EXPECT_TRUE(row(second, family).isPinned());
    // The chooser it was pinned in lists it first.
    QAbstractItemModel* const listed = first->findChild<ComboBoxView*>()->model();
    EXPECT_EQ(listed->index(0, 0).data(Qt::UserRole).value<ComboBoxModel::Item>().text(), family);

    // The settings are made again from the store, as at the next start.
    restartSettings();
    FontsComboBox* const later = makeBox();
    EXPECT_EQ(settings->pinnedFonts(), QStringList{family});
    EXPECT_TRUE(row(later, family).isPinned());

    // Unpinning goes the same way.
    FontsComboBox* const other = makeBox();
    pinByUser(later, family, false);
    EXPECT_TRUE(settings->pinnedFonts().isEmpty());
    EXPECT_FALSE(row(other, family).isPinned());
}

TEST_F(FontsComboBoxTest, PinsInTheWantedStateAndFamiliesNotInstalled)
{
    QSignalSpy pinnedSpy(settings.get(), &ui::settings::Settings::pinnedFontChanged);
    QString const missing = QStringLiteral("No Such Family Anywhere");
    QString const installed = FontsComboBox::offeredFamilies().first();

    // Unpinning a family the list does not hold, or pinning one twice, changes and announces nothing.
    settings->updatePinnedFont(installed, false);
    EXPECT_EQ(pinnedSpy.count(), 0);
    settings->updatePinnedFont(missing, true);
    settings->updatePinnedFont(missing, true);
    EXPECT_EQ(pinnedSpy.count(), 1);
    EXPECT_EQ(settings->pinnedFonts(), QStringList{missing});

    // A pinned family that is not installed matches no row and stays pinned in the settings.
    FontsComboBox* const box = makeBox();
    EXPECT_EQ(combo(box)->findText(missing), -1);
    pinByUser(box, installed, true);
    EXPECT_EQ(settings->pinnedFonts(), (QStringList{missing, installed}));
    restartSettings();
    EXPECT_EQ(settings->pinnedFonts(), (QStringList{missing, installed}));
}

// A chooser handed no settings (a part built alone) shows nothing pinned, and a pin the user makes stays in the
// list it was made in: nothing is stored and nothing breaks.
TEST_F(FontsComboBoxTest, WithoutSettingsAPinStaysInItsOwnList)
{
    settings->updatePinnedFont(FontsComboBox::offeredFamilies().first(), true);
    // The store is the test program's, so earlier cases may have left pins of their own in it.
    QStringList const stored = settings->pinnedFonts();
    QString const family = FontsComboBox::offeredFamilies().last();
    ASSERT_FALSE(stored.contains(family));
    FontsComboBox alone(true, nullptr);
    EXPECT_FALSE(row(&alone, FontsComboBox::offeredFamilies().first()).isPinned()) << "not the settings' pins";
    pinByUser(&alone, family, true);
    EXPECT_TRUE(row(&alone, family).isPinned());
    EXPECT_EQ(settings->pinnedFonts(), stored);
}

// The open font list follows the theme like every combo box list: in the day theme it is no black box, and the
// families, each in its own face, read on it in both themes.
TEST_F(FontsComboBoxTest, TheOpenListReadsInBothThemes)
{
    for (auto const& c : test_support::standardThemes()) {
        SCOPED_TRACE(c.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(c.theme));
        FontsComboBox* const box = makeBox(true);
        box->resize(240, 30);
        box->setCurrentFont(QFont(QStringLiteral("Roboto")));
        showTopLevel(box);
        combo(box)->showPopup();
        QApplication::processEvents();
        ComboBoxView* const view = box->findChild<ComboBoxView*>();
        ASSERT_TRUE(view && view->isVisible());
        QImage const list = test_support::widgetPicture(*view);
        test_support::keepPicture(list, QStringLiteral("fonts_combo_box_open_%1").arg(c.name));

        QColor const ground = list.pixelColor(list.width() - 12, 4);
        EXPECT_GE(test_support::contrastRatio(ui::common::currentTheme()->text().hover(0), ground), 4.5)
            << ground.name().toStdString();
        int const rowHeight = 24;
        for (int row = 0; row < 4 && (row + 1) * rowHeight <= list.height(); ++row) {
            test_support::InkOnGround const text =
                test_support::inkOnGround(list, QRect(30, row * rowHeight, list.width() - 70, rowHeight));
            EXPECT_GE(text.ratio, 4.5) << row << ": " << text.describe();
        }
        combo(box)->hidePopup();
        boxes.clear();
    }
    application->themeManager()->load(ui::common::theme::standardThemePath(ui::common::theme::StandardTheme::night));
}

} // namespace
