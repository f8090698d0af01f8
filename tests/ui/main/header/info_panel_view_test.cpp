// The information panel's view as the header shows it: the alert button's three states with their icon and
// balloon texts, its colours lit while the strip shows, the hover it reports, and the strip with its three texts
// laid out and painted as the native host would paint it; at 72 DPI, where a design point is a pixel.

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/mac/cocoa_flat_button.h"
#include "ui/helpers/mac/cocoa_tooltiped_view.h"
#include "ui/main/info_panel_view.h"
#include "ui/main/info_panel_widget.h"

#include "tests/support/test_main.h"
#include "tests/ui/main/header/header_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

// The widgets need a widget application, made once for the program; the interface's application object is made
// per test.
VZ_TEST_MAIN(header_application)
{
    // Made before any test creates a widget and alive until the last one ends. Qt also removes the
    // arguments it knows from argc and argv before GoogleTest reads the rest.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace header_tests {

using ui::common::State;
using ui::common::VisualState;
using ui::main::InfoPanelView;

QString const exceeded = QStringLiteral("RTMP buffer has exceeded the\nthreshold value. Try reducing\nthe "
                                        "resolution, FPS or video bitrate.");
QString const reaching = QStringLiteral("RTMP buffer is reaching the\nthreshold value. Try reducing\nthe "
                                        "resolution, FPS or video bitrate.");

// Holds the view with its button and strip placed in a host row. The host stays hidden unless a
// test shows it.
class InfoPanelViewTest : public HeaderWidgets
{
protected:
    void SetUp() override
    {
        HeaderWidgets::SetUp();
        theme = application->themeManager()->vezmoraDarkTheme();
        ASSERT_TRUE(theme);
        view = std::make_unique<InfoPanelView>(theme, nullptr);
        // Placed in a row as the header places them.
        host = std::make_unique<QWidget>();
        auto* const row = new QHBoxLayout(host.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // Adding the widgets to the row makes them children of host, so they are destroyed
        // together with it.
        row->addWidget(view->getAlertBalloonWidget());
        row->addWidget(view->getInfoPanelWidget());
        // Takes up what is left of the 400 pixels, so the button and strip sit at the left instead
        // of being spread over the row.
        row->addStretch();
        host->resize(400, 40);
        view->updateTheme();
    }

    void TearDown() override
    {
        // Takes the host and the widgets placed in it down first, then the view, and both before
        // the base fixture ends, since the view was built with a theme from its application.
        host.reset();
        view.reset();
        HeaderWidgets::TearDown();
    }

    ui::helpers::mac::CocoaFlatButton* button() const { return view->getInfoPanelButton(); }
    // Looks the colour up in the button's table for its current state; no painting is needed, so
    // it also works while the host is hidden.
    QColor background() const { return button()->backgroundColors().color(button()->currentState()); }

    std::shared_ptr<ui::common::theme::Theme> theme;
    std::unique_ptr<InfoPanelView> view;
    std::unique_ptr<QWidget> host;
};

TEST_F(InfoPanelViewTest, EachAlertStateShowsItsIconPictureAndItsBalloonText)
{
    struct Case
    {
        void (InfoPanelView::*set)();
        int id;
        QString tooltip;
    };
    // The cases run in this order on one view, so the last one also proves that going back to
    // normal empties the balloon left by the critical state.
    Case const cases[] = {
        {&InfoPanelView::setAlarmState, 1, exceeded},
        {&InfoPanelView::setCriticalState, 2, reaching},
        {&InfoPanelView::setNormalState, 0, QString()},
    };
    EXPECT_EQ(view->getCurrentState(), 0);
    EXPECT_TRUE(view->getAlertBalloonWidget()->tooltipMessage().isEmpty());
    EXPECT_EQ(button()->iconPath(), QStringLiteral("info"));
    for (Case const& c : cases) {
        (view.get()->*c.set)();
        EXPECT_EQ(view->getCurrentState(), c.id);
        EXPECT_EQ(button()->activatedStateID(), c.id);
        EXPECT_EQ(view->getAlertBalloonWidget()->tooltipMessage(), c.tooltip) << c.id;
    }
}

TEST_F(InfoPanelViewTest, TheButtonIsLitWhileTheStripShowsAndAThemeChangeUnlightsIt)
{
    State const normal(0, VisualState::normal);
    QColor const unlit = theme->header().normal(0);
    QColor const lit = theme->header().hover(0);
    // If the theme used one colour for both, the checks below could not tell a lit button from an
    // unlit one.
    ASSERT_NE(unlit, lit);
    EXPECT_FALSE(view->isShownInfoPanel());
    // Asks whether the strip would show if the host did; isVisible() would be false here in any
    // case, because the host is never shown in this test.
    EXPECT_FALSE(view->getInfoPanelWidget()->isVisibleTo(host.get()));
    EXPECT_EQ(background(), unlit);

    view->showInfoPanel();
    EXPECT_TRUE(view->isShownInfoPanel());
    EXPECT_TRUE(view->getInfoPanelWidget()->isVisibleTo(host.get()));
    // Every alert state is lit alike.
    for (int id = 0; id <= 2; ++id)
        EXPECT_EQ(button()->backgroundColors().color(State(id, VisualState::normal)), lit) << id;
    // Lighting replaces the colour of the normal state by the hover one; a pressed button keeps
    // the theme's pressed colour.
    EXPECT_EQ(button()->backgroundColors().color(State(1, VisualState::pressed)), theme->header().pressed(0));

    view->updateTheme();
    EXPECT_TRUE(view->isShownInfoPanel());
    EXPECT_EQ(background(), unlit) << "a new theme shows the unlit colours until the strip is toggled";
    // The strip is still showing after the theme change, so it has to be hidden before showing it
    // can light the button again.
    view->hideInfoPanel();
    view->showInfoPanel();
    EXPECT_EQ(background(), lit);
    view->hideInfoPanel();
    EXPECT_EQ(background(), unlit);
    EXPECT_FALSE(view->isShownInfoPanel());
}

TEST_F(InfoPanelViewTest, TheButtonReportsThePointerComingAndGoingOnceAndItsClicks)
{
    showTopLevel(host.get());
    QSignalSpy hovered(view.get(), &ui::main::IInfoPanelView::hovered);
    QSignalSpy clicked(view.get(), &ui::main::IInfoPanelView::clicked);
    // Enter and leave are sent straight to the button, so the result does not depend on where the
    // real pointer is.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button(), &enter);
    QPoint const middle = button()->rect().center();
    QTest::mousePress(button(), Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(button(), Qt::LeftButton, Qt::NoModifier, middle);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button(), &leave);

    ASSERT_EQ(hovered.count(), 2) << "hover to pressed and back is still over the button";
    EXPECT_TRUE(hovered.at(0).at(0).toBool());
    EXPECT_FALSE(hovered.at(1).at(0).toBool());
    EXPECT_EQ(clicked.count(), 1);
}

// Texts of another language, for the two contexts the panel translates in.
class Translation : public QTranslator
{
public:
    QString translate(char const* context, char const* source, char const*, int) const override
    {
        // Context and source are joined to one key, so a text is translated only in its own
        // context: "InfoPanel|FPS %1" gives "IPS %1", shown as "IPS 30".
        QString const key = QString::fromLatin1(context) + QLatin1Char('|') + QString::fromUtf8(source);
        if (key == QLatin1String("InfoPanel|FPS %1"))
            return QStringLiteral("IPS %1");
        if (key == QLatin1String("InfoPanel|RAM %1"))
            return QStringLiteral("MEM %1");
        // The start of the text is enough to tell it from the "reaching" one.
        if (key.startsWith(QLatin1String("VideoWindow|RTMP buffer has exceeded")))
            return QStringLiteral("Tampon RTMP plein");
        // A null string makes Qt fall back to the source text, which is why "CPU 12%" stays as it
        // is in the test below.
        return QString();
    }
};

TEST_F(InfoPanelViewTest, TheStripShowsItsThreeTextsAndALanguageChangeRetranslatesThemAndTheBalloon)
{
    view->showInfoPanel();
    view->updateInfo(QStringLiteral("30"), QStringLiteral("12"), QStringLiteral("512MB"));
    EXPECT_EQ(stripTexts(view->getInfoPanelWidget()),
              (QStringList{QStringLiteral("FPS 30"), QStringLiteral("CPU 12%"), QStringLiteral("RAM 512MB")}));
    // The alarm is set before the language changes, so the balloon already holds a text that has
    // to be translated anew.
    view->setAlarmState();

    Translation translation;
    QCoreApplication::installTranslator(&translation);
    view->retranslateUI();
    // Removed before the checks: the texts compared below must have been stored by retranslateUI,
    // not looked up later.
    QCoreApplication::removeTranslator(&translation);
    EXPECT_EQ(stripTexts(view->getInfoPanelWidget()),
              (QStringList{QStringLiteral("IPS 30"), QStringLiteral("CPU 12%"), QStringLiteral("MEM 512MB")}));
    EXPECT_EQ(view->getAlertBalloonWidget()->tooltipMessage(), QStringLiteral("Tampon RTMP plein"));
}

// Columns, left to right, where the picture differs from its ground.
std::vector<int> inkedColumns(QImage const& image, QColor const& ground)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            QColor const c = image.pixelColor(x, y);
            // The differences of red, green and blue are added and must exceed 60, which passes
            // over faint edges. On a ground of (40, 40, 40), a pixel of (60, 60, 60) comes to
            // exactly 60 and does not count, while (61, 60, 60) does. Alpha is ignored.
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                    std::abs(c.blue() - ground.blue()) >
                60) {
                columns.push_back(x);
                // One differing pixel is enough, so a column is listed once and the list stays in
                // rising order, ready to be compared whole.
                break;
            }
        }
    }
    return columns;
}

TEST_F(InfoPanelViewTest, TheStripIsLaidOutInPointsAndItsDrawingMatchesWhatItShows)
{
    ui::main::InfoPanelWidget* const strip = view->getInfoPanelWidget();
    view->showInfoPanel();
    view->updateInfo(QStringLiteral("30"), QStringLiteral("7"), QStringLiteral("1.05GB"));
    showTopLevel(host.get());
    EXPECT_EQ(strip->height(), 38);
    EXPECT_EQ(strip->recomendedSize(), QSize(strip->sizeHint().width(), 38));

    std::vector<QWidget*> row;
    for (QWidget* const child : strip->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        row.push_back(child);
    // Children are found in the order of the parent's list, not of their place on screen, so they
    // are sorted by x first.
    std::sort(row.begin(), row.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    ASSERT_EQ(row.size(), 6u) << "a dot before each of the three texts";
    // 8 before the first dot, 8 between a dot and its text, 16 after each text.
    EXPECT_EQ(row[0]->x(), 8);
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Even places are dots, odd ones texts. A dot 6 wide at x 8 would put its text at 8 + 6 +
        // 8 = 22.
        bool const dot = i % 2 == 0;
        if (i + 1 < row.size()) {
            EXPECT_EQ(row[i + 1]->x(), row[i]->x() + row[i]->width() + (dot ? 8 : 16)) << i;
        }
    }
    // The last text has no neighbour to measure against; its 16 points show up as the end of the
    // recommended width.
    EXPECT_EQ(strip->recomendedSize().width(), row.back()->x() + row.back()->width() + 16);

    // The picture a native host would make of it: the same marks in the same columns.
    QImage drawn(strip->recomendedSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
    drawn.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&drawn);
        strip->draw(&painter, drawn.rect());
    }
    QImage const shown = strip->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The colour that both pictures are measured against is the theme's hover colour, the same one
    // that lights the button.
    QColor const ground = theme->header().hover(0);
    std::vector<int> const drawnColumns = inkedColumns(drawn.convertToFormat(QImage::Format_ARGB32), ground);
    std::vector<int> const shownColumns = inkedColumns(shown, ground);
    // Two empty lists would be equal, so a strip that painted nothing must fail here first.
    ASSERT_FALSE(shownColumns.empty());
    EXPECT_EQ(drawnColumns, shownColumns);
}

} // namespace header_tests
