// The see-through windows on a real X display, pictured from the screen as a person sees them: without a
// compositing manager each draws an opaque frame in the theme's colours, whose corners show the frame's edge, not
// the black that the X server shows for transparent pixels; with xcompmgr running they are see-through again and
// their corners show the window below.

#include "tests/support/test_main.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/floating_widget.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/popup.h"
#include "ui/helpers/translucency.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_TEST_MAIN(translucency_widgets)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

// The window the see-through windows are shown over: a green no theme has, so that a corner that shows it is told
// from one that shows the frame or black.
class Ground : public QWidget
{
public:
    Ground() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ground()); }

public:
    static QColor ground() { return QColor(0x00, 0xC0, 0x00); }
};

// A window of one kind, shown at a point; what the window draws its frame in: the theme's fill.
struct Kind
{
    char const* name;
    std::function<QWidget*(QPoint at)> show;
    std::function<QColor(ui::common::theme::Theme const&)> fill;
};

QWidget* content(QString const& text)
{
    auto* const widget = new QWidget();
    auto* const layout = new QHBoxLayout(widget);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->addWidget(new QLabel(text));
    return widget;
}

class Shown
{
public:
    std::unique_ptr<ui::controls::Popup> popup;
    std::unique_ptr<ui::controls::menu::Menu> menu;
    std::unique_ptr<ui::controls::FloatingWidget> floating;
};

// The screen's pixels where the window is, as the X server shows them (through the compositor when one runs).
QImage screenPicture(QWidget* window)
{
    QRect const r = window->frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

bool near(QColor const& a, QColor const& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string name(QColor const& colour)
{
    return colour.name().toStdString();
}

class TranslucencyOnX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application = std::make_unique<ui::Application>();
        ground = std::make_unique<Ground>();
        ground->setGeometry(40, 40, 700, 500);
        ground->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ground.get()));
    }

    void TearDown() override
    {
        shown = Shown();
        ground.reset();
        application.reset();
        if (compositor) {
            compositor->terminate();
            if (!compositor->waitForFinished(5000)) {
                compositor->kill();
                compositor->waitForFinished(5000);
            }
            compositor.reset();
        }
    }

    QVector<Kind> kinds()
    {
        return {
            {"popup",
             [this](QPoint at) {
                 shown.popup = std::make_unique<ui::controls::Popup>(true, nullptr);
                 shown.popup->setCornerRadius(6, 6);
                 shown.popup->setContent(content(QStringLiteral("Popup text")));
                 shown.popup->show(QRect(at, QSize(20, 20)), Qt::BottomEdge);
                 return shown.popup->popupWidget();
             },
             [](ui::common::theme::Theme const& theme) { return theme.backgroundMiddle(); }},
            {"menu",
             [this](QPoint at) {
                 shown.menu = std::make_unique<ui::controls::menu::Menu>();
                 shown.menu->addAction(QStringLiteral("First entry"));
                 shown.menu->addAction(QStringLiteral("Second entry"));
                 auto* const window = static_cast<QMenu*>(shown.menu->qMenu());
                 window->popup(at);
                 return static_cast<QWidget*>(window);
             },
             [](ui::common::theme::Theme const& theme) { return theme.backgroundDark(); }},
            {"floating window",
             [this](QPoint at) {
                 shown.floating = std::make_unique<ui::controls::FloatingWidget>(nullptr, true);
                 shown.floating->setContent(content(QStringLiteral("Dialog text")));
                 shown.floating->move(at);
                 shown.floating->show();
                 return static_cast<QWidget*>(shown.floating.get());
             },
             [](ui::common::theme::Theme const& theme) { return theme.backgroundLight(); }},
        };
    }

    // Shows the window of the kind over the ground in the theme and pictures it from the screen.
    QImage showAndPicture(Kind const& kind, QString const& theme, QWidget** window)
    {
        application->themeManager()->load(theme);
        QApplication::processEvents();
        *window = kind.show(ground->geometry().topLeft() + QPoint(100, 100));
        if (!QTest::qWaitForWindowExposed(*window))
            return QImage();
        // The first paint reaches the screen after the expose; the compositor's after that.
        QTest::qWait(300);
        return screenPicture(*window);
    }

    bool startCompositor()
    {
        QString const program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
        if (program.isEmpty())
            return false;
        compositor = std::make_unique<QProcess>();
        compositor->start(program, QStringList());
        if (!compositor->waitForStarted(5000))
            return false;
        return QTest::qWaitFor([] { return ui::helpers::desktopComposites(); }, 10000);
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<Ground> ground;
    std::unique_ptr<QProcess> compositor;
    Shown shown;
};

QStringList const themes{QStringLiteral(":/themes/standard-night.json"), QStringLiteral(":/themes/standard-day.json")};

TEST_F(TranslucencyOnX11, WithoutCompositorCornersAreTheFramesEdge)
{
    ASSERT_FALSE(ui::helpers::desktopComposites()) << "the test's display has a compositing manager already";
    for (QString const& theme : themes)
        for (Kind const& kind : kinds()) {
            SCOPED_TRACE(std::string(kind.name) + " in " + theme.toStdString());
            QWidget* window = nullptr;
            QImage const picture = showAndPicture(kind, theme, &window);
            ASSERT_FALSE(picture.isNull());
            EXPECT_FALSE(window->testAttribute(Qt::WA_TranslucentBackground));
            auto const current = application->themeManager()->currentTheme();
            QColor const fill = kind.fill(*current);
            QColor const edge = ui::helpers::frameEdgeColor(current->windowStrokeColor(), fill);
            for (QPoint const corner : {QPoint(0, 0), QPoint(picture.width() - 1, 0), QPoint(0, picture.height() - 1),
                                        QPoint(picture.width() - 1, picture.height() - 1)}) {
                QColor const seen = picture.pixelColor(corner);
                EXPECT_TRUE(near(seen, edge, 16)) << "corner " << corner.x() << "," << corner.y() << " is "
                                                  << name(seen) << ", the edge is " << name(edge);
            }
            // Inside the edge, the theme's fill.
            QColor const inside = picture.pixelColor(3, picture.height() / 2);
            EXPECT_TRUE(near(inside, fill, 16)) << "inside is " << name(inside) << ", the fill is " << name(fill);
            shown = Shown();
            QApplication::processEvents();
        }
}

TEST_F(TranslucencyOnX11, WithCompositorCornersShowTheWindowBelow)
{
    if (!startCompositor())
        GTEST_SKIP() << "xcompmgr is not installed or did not take the display";
    for (QString const& theme : themes)
        for (Kind const& kind : kinds()) {
            SCOPED_TRACE(std::string(kind.name) + " in " + theme.toStdString());
            QWidget* window = nullptr;
            QImage const picture = showAndPicture(kind, theme, &window);
            ASSERT_FALSE(picture.isNull());
            EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
            // The top left corner lies in the shadow's margin or beyond a rounded corner: the ground shows
            // through, darkened at most by the shadow, never black.
            QColor const seen = picture.pixelColor(0, 0);
            EXPECT_GT(seen.green(), 0x60) << "the corner is " << name(seen);
            EXPECT_GT(seen.green(), 2 * std::max(seen.red(), seen.blue()) + 0x20) << "the corner is " << name(seen);
            shown = Shown();
            QApplication::processEvents();
        }
}

} // namespace
