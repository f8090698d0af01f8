// The see-through windows on a real X display, pictured from the screen as a person sees them: without a
// compositing manager each draws an opaque frame in the theme's colours, whose corners show the frame's edge, not
// the black that the X server shows for transparent pixels; with xcompmgr running they are see-through again and
// their corners show the window below. The drop-downs (a combo box's list, the autofill list, the folders menu
// beside the snapshot button) show the theme's edge round their body either way, on the drop-downs' own ground.

#include "tests/support/test_main.h"
#include "tests/support/ui_services.h"
#include "tests/ui/compositor.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/autofill/autofill_line_edit.h"
#include "ui/controls/autofill/autofill_line_edit_popup.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/combo_box/combo_box_view.h"
#include "ui/controls/floating_widget.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/popup.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/helpers/translucency.h"
#include "ui/video/video_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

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

// A window of one kind, opened at a point; what the window draws its frame in: the theme's fill. Opening it calls
// seen with the window while it is shown: a menu runs its own loop until it closes. A drop-down also says where
// its body lies in its window (the whole window without a compositor).
struct Kind
{
    char const* name;
    std::function<void(QPoint at, std::function<void(QWidget*)> const& seen)> open;
    std::function<QColor(ui::common::theme::Theme const&)> fill;
    std::function<QRect(QWidget* window)> body;
    // A list's ground stands off the header's black; the menus keep their dark body, with its edge.
    bool standsOffHeader = false;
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
    ~Shown() { reset(); }

    // The windows first, then the drop-downs' fields and the panel, which stand on a window of their own.
    void reset()
    {
        popup.reset();
        menu.reset();
        floating.reset();
        host.reset();
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<ui::controls::Popup> popup;
    std::unique_ptr<ui::controls::menu::Menu> menu;
    std::unique_ptr<ui::controls::FloatingWidget> floating;
};

// A window holding one widget at the point, shown and exposed.
QWidget* hostAt(Shown& shown, QWidget* widget, QPoint at, QSize size)
{
    shown.host = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    widget->setParent(shown.host.get());
    widget->setGeometry(QRect(QPoint(0, 0), size));
    shown.host->setGeometry(QRect(at, size));
    shown.host->show();
    QTest::qWaitForWindowExposed(shown.host.get());
    return widget;
}

int edgeWidth()
{
    return 1; // a design point at 72 DPI
}

// The fill of the drop-down lists, in the theme: never the header's black, on which a list read as a hole.
QColor dropDownFill(ui::common::theme::Theme const& theme)
{
    return ui::helpers::dropDownFillColor(theme.backgroundDark(), theme.backgroundLight(), theme.header().normal(0));
}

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
        // The whole screen, so that a window opened anywhere has the green below it.
        ground->setGeometry(QGuiApplication::primaryScreen()->geometry());
        ground->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ground.get()));
    }

    void TearDown() override
    {
        shown.reset();
        ground.reset();
        application.reset();
        compositor.stop();
    }

    QVector<Kind> kinds()
    {
        return {
            {"popup",
             [this](QPoint at, std::function<void(QWidget*)> const& seen) {
                 shown.popup = std::make_unique<ui::controls::Popup>(true, nullptr);
                 shown.popup->setCornerRadius(6, 6);
                 shown.popup->setContent(content(QStringLiteral("Popup text")));
                 shown.popup->show(QRect(at, QSize(20, 20)), Qt::BottomEdge);
                 seen(shown.popup->popupWidget());
             },
             [](ui::common::theme::Theme const& theme) { return theme.backgroundMiddle(); }, nullptr},
            {"menu",
             [this](QPoint at, std::function<void(QWidget*)> const& seen) {
                 shown.menu = std::make_unique<ui::controls::menu::Menu>();
                 shown.menu->addAction(QStringLiteral("First entry"));
                 shown.menu->addAction(QStringLiteral("Second entry"));
                 auto* const window = static_cast<QMenu*>(shown.menu->qMenu());
                 window->popup(at);
                 seen(window);
             },
             [](ui::common::theme::Theme const& theme) { return theme.backgroundDark(); }, nullptr},
            {"floating window",
             [this](QPoint at, std::function<void(QWidget*)> const& seen) {
                 shown.floating = std::make_unique<ui::controls::FloatingWidget>(nullptr, nullptr, true);
                 shown.floating->setContent(content(QStringLiteral("Dialog text")));
                 shown.floating->move(at);
                 shown.floating->show();
                 seen(shown.floating.get());
             },
             [](ui::common::theme::Theme const& theme) { return theme.backgroundLight(); }, nullptr},
            {"combo box list",
             [this](QPoint at, std::function<void(QWidget*)> const& seen) {
                 auto* const box = new ui::controls::ComboBox();
                 for (char const* item : {"1920 x 1080", "1280 x 720", "640 x 360"})
                     box->addItem(QString::fromLatin1(item));
                 hostAt(shown, box, at, QSize(180, 28));
                 box->showPopup();
                 seen(box->findChild<ui::controls::ComboBoxView*>()->window());
             },
             dropDownFill,
             // The body reaches an edge past the list's content, on the window's transparent margin.
             [](QWidget* window) {
                 if (!window->testAttribute(Qt::WA_TranslucentBackground))
                     return window->rect();
                 int const e = edgeWidth();
                 return window->layout()->contentsRect().adjusted(-e, -e, e, e);
             },
             true},
            {"autofill list",
             [this](QPoint at, std::function<void(QWidget*)> const& seen) {
                 auto* const edit = new ui::controls::AutofillLineEdit();
                 edit->setAutofillItems({QStringLiteral("Camera 1"), QStringLiteral("Camera 2")});
                 hostAt(shown, edit, at, QSize(200, 28));
                 QApplication::setActiveWindow(shown.host.get());
                 edit->setFocus();
                 edit->setText(QStringLiteral("Ca"));
                 edit->popup()->showPopup();
                 seen(edit->popup()->window());
             },
             dropDownFill,
             // Inside the shadow's margin the contents hold the edge.
             [](QWidget* window) {
                 int const e = edgeWidth();
                 return window->contentsRect().adjusted(-e, -e, e, e);
             },
             true},
            {"snapshot folders menu",
             [this](QPoint at, std::function<void(QWidget*)> const& seen) { openFoldersMenu(at, seen); },
             [](ui::common::theme::Theme const& theme) { return theme.backgroundDark(); },
             [](QWidget* window) {
                 if (!window->testAttribute(Qt::WA_TranslucentBackground))
                     return window->rect();
                 return window->rect().marginsRemoved(ui::controls::menu::Menu::shadowMargins());
             }},
        };
    }

    // The video panel as the main window's tool bar holds it, on a window of its own with its top left at the
    // point; a press on the arrow beside the snapshot button opens the folders menu in its own loop, in which the
    // menu is seen and then closed.
    void openFoldersMenu(QPoint at, std::function<void(QWidget*)> const& seen)
    {
        auto* const panel =
            new ui::video::VideoPanel(nullptr, ui::video::VideoPanelConfig{false, true}, test_support::uiServices());
        // In the ground's green, so that the menu's see-through corners over the panel are told from black.
        panel->setColor(Ground::ground());
        hostAt(shown, panel, at, panel->sizeHint());
        auto* const arrow = panel->findChild<ui::controls::tabs::ContextButton*>();
        ASSERT_TRUE(arrow);
        foldersArrow = QRect(arrow->mapToGlobal(QPoint(0, 0)), arrow->size());
        bool looked = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* const menu = QApplication::activePopupWidget();
            if (looked || !menu || !menu->isVisible())
                return;
            looked = true;
            poll.stop();
            seen(menu);
            menu->close();
        });
        poll.start();
        arrow->press();
        EXPECT_TRUE(looked) << "the folders menu did not open";
    }
    // Opens the window of the kind over the ground in the theme and hands over its picture from the screen.
    void openAndPicture(Kind const& kind, QString const& theme, QPoint at,
                        std::function<void(QWidget*, QImage const&)> const& look)
    {
        application->themeManager()->load(theme);
        QApplication::processEvents();
        kind.open(ground->geometry().topLeft() + at, [&](QWidget* window) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            // The first paint reaches the screen after the expose; the compositor's after that.
            QTest::qWait(300);
            look(window, screenPicture(window));
        });
        shown.reset();
        QApplication::processEvents();
    }

    // The edge on each side of the body, next to each corner, a rounded corner's radius in from it.
    static void expectEdgeRound(QImage const& picture, QRect const& body, QColor const& edge, int radius)
    {
        int const r = radius + 1;
        QPoint const points[] = {
            {body.left() + r, body.top()},     {body.right() - r, body.top()},    {body.left() + r, body.bottom()},
            {body.right() - r, body.bottom()}, {body.left(), body.top() + r},     {body.left(), body.bottom() - r},
            {body.right(), body.top() + r},    {body.right(), body.bottom() - r},
        };
        for (QPoint const p : points) {
            QColor const seen = picture.pixelColor(p);
            EXPECT_TRUE(near(seen, edge, 24)) << "the body's edge at " << p.x() << "," << p.y() << " is " << name(seen)
                                              << ", the edge is " << name(edge);
        }
    }

    bool startCompositor() { return compositor.start(); }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<Ground> ground;
    test_support::Compositor compositor;
    Shown shown;
    // Where the arrow beside the snapshot button was on the screen when the folders menu opened.
    QRect foldersArrow;
};

QStringList const themes{QStringLiteral(":/themes/standard-night.json"), QStringLiteral(":/themes/standard-day.json")};

TEST_F(TranslucencyOnX11, WithoutCompositorCornersAreTheFramesEdge)
{
    ASSERT_FALSE(ui::helpers::desktopComposites()) << "the test's display has a compositing manager already";
    for (QString const& theme : themes)
        for (Kind const& kind : kinds()) {
            SCOPED_TRACE(std::string(kind.name) + " in " + theme.toStdString());
            bool looked = false;
            openAndPicture(kind, theme, QPoint(100, 100), [&](QWidget* window, QImage const& picture) {
                looked = true;
                ASSERT_FALSE(picture.isNull());
                EXPECT_FALSE(window->testAttribute(Qt::WA_TranslucentBackground));
                auto const current = application->themeManager()->currentTheme();
                QColor const fill = kind.fill(*current);
                QColor const edge = ui::helpers::frameEdgeColor(current->windowStrokeColor(), fill);
                for (QPoint const corner :
                     {QPoint(0, 0), QPoint(picture.width() - 1, 0), QPoint(0, picture.height() - 1),
                      QPoint(picture.width() - 1, picture.height() - 1)}) {
                    QColor const seen = picture.pixelColor(corner);
                    EXPECT_TRUE(near(seen, edge, 16)) << "corner " << corner.x() << "," << corner.y() << " is "
                                                      << name(seen) << ", the edge is " << name(edge);
                }
                // Inside the edge, the theme's fill.
                QColor const inside = picture.pixelColor(3, picture.height() / 2);
                EXPECT_TRUE(near(inside, fill, 16)) << "inside is " << name(inside) << ", the fill is " << name(fill);
            });
            EXPECT_TRUE(looked);
        }
}

TEST_F(TranslucencyOnX11, WithCompositorCornersShowTheWindowBelow)
{
    if (!startCompositor())
        GTEST_SKIP() << "xcompmgr is not installed or did not take the display";
    for (QString const& theme : themes)
        for (Kind const& kind : kinds()) {
            SCOPED_TRACE(std::string(kind.name) + " in " + theme.toStdString());
            bool looked = false;
            openAndPicture(kind, theme, QPoint(100, 100), [&](QWidget* window, QImage const& picture) {
                looked = true;
                ASSERT_FALSE(picture.isNull());
                EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
                // The top left corner lies in the shadow's margin or beyond a rounded corner: the ground shows
                // through, darkened at most by the shadow, never black.
                QColor const seen = picture.pixelColor(0, 0);
                EXPECT_GT(seen.green(), 0x60) << "the corner is " << name(seen);
                EXPECT_GT(seen.green(), 2 * std::max(seen.red(), seen.blue()) + 0x20) << "the corner is " << name(seen);
            });
            EXPECT_TRUE(looked);
        }
}

// The drop-downs keep the theme's edge round their body and their own ground where the desktop composites as
// where it does not: with xcompmgr the lists had no edge, and the night lists were the header's black.
TEST_F(TranslucencyOnX11, DropDownsShowTheEdgeRoundTheirBodyWithAndWithoutCompositor)
{
    for (bool const composite : {false, true}) {
        if (composite && !startCompositor()) {
            ADD_FAILURE() << "xcompmgr is not installed or did not take the display";
            return;
        }
        for (QString const& theme : themes)
            for (Kind const& kind : kinds()) {
                if (!kind.body)
                    continue;
                SCOPED_TRACE(std::string(kind.name) + " in " + theme.toStdString() +
                             (composite ? " with xcompmgr" : " without a compositor"));
                bool looked = false;
                openAndPicture(kind, theme, QPoint(100, 100), [&](QWidget* window, QImage const& picture) {
                    looked = true;
                    ASSERT_FALSE(picture.isNull());
                    EXPECT_EQ(window->testAttribute(Qt::WA_TranslucentBackground), composite);
                    auto const current = application->themeManager()->currentTheme();
                    QColor const fill = kind.fill(*current);
                    QColor const edge = ui::helpers::frameEdgeColor(current->windowStrokeColor(), fill);
                    QRect const body = kind.body(window);
                    ASSERT_TRUE(picture.rect().contains(body));
                    expectEdgeRound(picture, body, edge, composite ? 4 : 0);
                    QColor const inside = picture.pixelColor(body.left() + 3, body.center().y());
                    EXPECT_TRUE(near(inside, fill, 16))
                        << "inside is " << name(inside) << ", the fill is " << name(fill);
                    if (kind.standsOffHeader)
                        EXPECT_FALSE(near(inside, current->header().normal(0), 15))
                            << "the body is the header's " << name(inside);
                });
                EXPECT_TRUE(looked);
            }
    }
}

// The folders menu beside the snapshot button opens below its arrow, right-aligned with it, where the screen has
// room below, and above it only where it has not: it used to open above, over the main window's title bar.
TEST_F(TranslucencyOnX11, TheFoldersMenuOpensBelowItsArrowWhereThereIsRoom)
{
    struct Case
    {
        char const* name;
        int y; // of the panel's top, on the screen
        bool below;
    };
    int const screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    Case const cases[] = {
        {"at the top of the screen", 4, true},
        {"with room above only", screenHeight - 60, false},
    };
    Kind const kind = kinds().last();
    ASSERT_STREQ(kind.name, "snapshot folders menu");
    for (Case const& c : cases)
        for (QString const& theme : themes) {
            SCOPED_TRACE(std::string(c.name) + " in " + theme.toStdString());
            bool looked = false;
            QPoint const at = QPoint(300, c.y) - ground->geometry().topLeft();
            openAndPicture(kind, theme, at, [&](QWidget* window, QImage const&) {
                looked = true;
                QRect const body = kind.body(window).translated(window->geometry().topLeft());
                if (c.below) {
                    EXPECT_GT(body.top(), foldersArrow.bottom());
                    EXPECT_LE(body.top(), foldersArrow.bottom() + 10);
                } else {
                    EXPECT_LT(body.bottom(), foldersArrow.top());
                    EXPECT_GE(body.bottom(), foldersArrow.top() - 10);
                }
                EXPECT_EQ(body.right(), foldersArrow.right());
            });
            EXPECT_TRUE(looked);
        }
}

} // namespace
