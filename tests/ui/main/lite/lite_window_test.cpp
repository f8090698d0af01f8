// The whole main window of a lite build on a real engine root: this program links the lite copy of the build's
// layout value, so the main widget, the header and the main menu see the lite layout as the program would. At
// 72 DPI a design point is a pixel.

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/pictures.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/main_menu/menu_fixture.h"
#include "tests/ui/main/window/window_fixture.h"
#include "ui/helpers/mac/cocoa_flat_button.h"
#include "ui/helpers/mac/cocoa_svg_view.h"
#include "ui/helpers/mac/cocoa_tooltiped_view.h"
#include "ui/main/content_widget.h"
#include "ui/main/info_panel_view.h"
#include "ui/main/main_menu.h"
#include "ui/main/main_widget.h"
#include "ui/main/window_header.h"
#include "ui/settings/settings.h"

#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

using ui::helpers::mac::CocoaFlatButton;
using ui::helpers::mac::CocoaSVGView;

QString const geometryKey = QStringLiteral("ui/main_window/geometry");

class LiteWindowTest : public WindowTest
{
protected:
    ui::main::ContentWidget* content() const
    {
        return dynamic_cast<ui::main::ContentWidget*>(window->widget()->content());
    }
    ui::main::WindowHeader* header() const { return child<ui::main::WindowHeader>(); }

    template <class View> View* headerPart(QString const& icon) const
    {
        for (View* const candidate : header()->findChildren<View*>())
            if (candidate->iconPath() == icon)
                return candidate;
        return nullptr;
    }
    QRect place(QWidget* part) const { return QRect(part->mapTo(header(), QPoint(0, 0)), part->size()); }
};

// The build this program links is a lite one, and the window is built in its layout with its video panel.
TEST_F(LiteWindowTest, IsBuiltInTheLiteLayout)
{
    ASSERT_EQ(core::feature::manager()->uiFeatureManager()->interfaceLayoutType(),
              core::feature::InterfaceLayoutType::Lite);
    build();
    ASSERT_NE(content(), nullptr) << "the main widget holds the lite content";
    showAndSettle();
    EXPECT_NE(content()->videoPanel(), nullptr);
    EXPECT_TRUE(content()->bottomBar()->isVisible());
    EXPECT_TRUE(content()->topBar()->isVisible());
    EXPECT_EQ(content()->width(), widget().width());
}

// The first start opens centred at the size the layout was designed at: 710 points wide over a live view 413 points
// high, or 555 (as far as the minimum allows) over 290 with the smaller minimum, the window's other rows at their
// minimum. The live view keeps that height once shown: only a later showing or hiding of the scenes panel changes
// the window's height.
TEST_F(LiteWindowTest, TheFirstStartOpensAtTheDesignedSizeTheSettingPicks)
{
    QRect const screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (bool const smaller : {false, true}) {
        SCOPED_TRACE(smaller);
        QSettings().remove(geometryKey);
        interfaceSettings->setEnableSmallerMinimumWindowSize(smaller);
        build();
        int const width = smaller ? 555 : 710;
        int const live = smaller ? 290 : 413;
        QSize const designed(std::max(width, widget().minimumSizeHint().width()),
                             widget().minimumSizeHint().height() + live - 120);
        ASSERT_TRUE(screen.width() >= designed.width() && screen.height() >= designed.height());
        EXPECT_EQ(window->geometry(), QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, designed, screen));
        showAndSettle();
        EXPECT_EQ(window->geometry().size(), designed);
        EXPECT_GE(content()->liveRendererWidget()->height(), live);
        window.reset();
    }
}

// The minimum is what must stay in sight, whichever way the smaller-minimum setting stands or turns while the
// window is shown: the top bar's tools and the bottom row's buttons across, with the record control at the width
// of its recording state, over a live view 120 points high; at that size neither row cuts or overlaps its buttons.
TEST_F(LiteWindowTest, TheMinimumIsWhatMustStayInSightWhicheverTheSetting)
{
    build();
    showAndSettle();
    int const least = widget().minimumSizeHint().width();
    EXPECT_LT(least, 710);
    for (bool const smaller : {false, true, false}) {
        SCOPED_TRACE(smaller);
        interfaceSettings->setEnableSmallerMinimumWindowSize(smaller);
        QApplication::processEvents();
        EXPECT_EQ(widget().minimumSizeHint().width(), least);
        QRect narrow = window->geometry();
        narrow.setSize(QSize(300, 200));
        window->setGeometry(narrow);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->geometry().width() == least; }, 2000))
            << window->geometry().width();
        QApplication::processEvents();
        EXPECT_EQ(content()->liveRendererWidget()->minimumHeight(), 120);
        QWidget* const panel = content()->videoPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_GE(panel->x(), content()->bottomBar()->x() + content()->bottomBar()->width());
        EXPECT_EQ(panel->x() + panel->width(), content()->width());
        EXPECT_GE(panel->width(), panel->minimumSizeHint().width());
        EXPECT_GE(content()->width(), content()->topBar()->minimumSizeHint().width());
    }
}

// The main widget's state goes under the lite layout's own field; nothing is stored for the regular one.
TEST_F(LiteWindowTest, StoresTheContentUnderTheLiteField)
{
    build();
    int const contentId = content()->ID();
    EXPECT_GE(contentId, 0);
    window.reset();
    QString const path = core::misc::settingsPath();
    EXPECT_EQ(test_support::sqliteQuery(
                  path, QStringLiteral("SELECT c.field_name FROM object u JOIN object w ON w.parent_id = u.id "
                                       "JOIN object m ON m.parent_id = w.id JOIN object c ON c.parent_id = m.id "
                                       "WHERE u.parent_id = 0 AND u.field_name = 'ui_root' AND "
                                       "w.field_name = 'main_window' AND m.field_name = 'main_widget';")),
              QStringLiteral("lite_content"));
    EXPECT_EQ(
        test_support::sqliteQuery(path, QStringLiteral("SELECT id FROM object WHERE field_name = 'lite_content';")),
        QString::number(contentId));
    EXPECT_EQ(test_support::sqliteQuery(
                  path, QStringLiteral("SELECT count(*) FROM object WHERE field_name = 'regular_content';")),
              QStringLiteral("0"));

    build();
    EXPECT_EQ(content()->ID(), contentId) << "the next start loads the same state object";
}

// The lite header: the logo opening the main menu, the account button right of it, no help button, the product
// name centred on the window and Overlay Mode at the right end.
TEST_F(LiteWindowTest, TheHeaderCarriesTheProductNameBesideTheLogoAndTheAccountButton)
{
    build();
    showAndSettle();
    ASSERT_NE(header(), nullptr);
    CocoaFlatButton* const logo = headerPart<CocoaFlatButton>(QStringLiteral("header_logo_regular"));
    CocoaFlatButton* const account = headerPart<CocoaFlatButton>(QStringLiteral("header_account"));
    CocoaSVGView* const name = headerPart<CocoaSVGView>(QStringLiteral("vezmora_text_regular"));
    CocoaFlatButton* const overlay = headerPart<CocoaFlatButton>(QStringLiteral(":images/window/collapse"));
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(account, nullptr);
    ASSERT_NE(name, nullptr) << "the lite header shows the product name";
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(headerPart<CocoaFlatButton>(QStringLiteral("common_help")), nullptr);
    EXPECT_EQ(place(logo), QRect(0, 0, 44, 40));
    EXPECT_EQ(place(account), QRect(44, 0, 40, 40));
    EXPECT_EQ(place(header()->getInfoPanelView()->getAlertBalloonWidget()).x(), 84);
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(place(name).height(), 40);
    int const left = header()->mapTo(&widget(), QPoint(0, 0)).x();
    EXPECT_EQ(place(name).x(), std::max(0, header()->width() / 2 - name->width() / 2 - left / 2));
    EXPECT_EQ(place(overlay->parentWidget()).right(), header()->width() - 1);

    // The letters themselves, not just their picture, stand in the middle of the window.
    QImage const picture = test_support::widgetPicture(*header()).convertToFormat(QImage::Format_RGB32);
    QRect const area = place(name);
    QRgb const ground = picture.pixel(area.topLeft());
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(picture.pixel(x, y)) > qGray(ground) + 60) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    ASSERT_GE(first, 0) << "the name is drawn";
    EXPECT_NEAR((first + last + 1) / 2.0, widget().width() / 2.0, 2.0) << first << ".." << last;
}

// The main menu of a lite build, made without naming a layout, has no "Show/Hide" for the layer: 30 rows.
TEST_F(LiteWindowTest, TheMainMenuOfTheBuildHasNoShowHide)
{
    build();
    ui::main::MainMenu menu(interfaceSettings.get(), shortcuts.get());
    QStringList const rows = main_menu_fixture::describe(menu);
    EXPECT_EQ(rows.size(), 30) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows.filter(QStringLiteral("Show/Hide")).isEmpty());
    EXPECT_TRUE(rows.contains(QStringLiteral("  Lock/Unlock | Ctrl+Shift+L")));
}

} // namespace window_test
