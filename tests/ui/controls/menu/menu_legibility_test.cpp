#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/popups/legibility.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using test_support::Reading;
using ui::controls::menu::Menu;
using ui::controls::menu::TextAction;

// A menu as context menus are made: an entry with a shortcut, a checked one, a disabled one and one that opens a
// sub-menu, opened for real on the offscreen screen in one of the two themes.
class MenuLegibility : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        test_support::useTheme(*application, GetParam());
        test_support::moveCursorAway();

        copy = menu.addAction(QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
        mirrored = menu.addAction(QStringLiteral("Mirrored"));
        mirrored->setCheckable(true);
        mirrored->setChecked(true);
        locked = menu.addAction(QStringLiteral("Locked"), QKeySequence(QStringLiteral("Ctrl+L")));
        locked->setEnabled(false);
        Menu* const arrange = menu.addMenu(QStringLiteral("Arrange"));
        arrange->addAction(QStringLiteral("To front"));
        arrangeEntry = static_cast<TextAction*>(window()->actions().last());

        window()->popup(QPoint(100, 100));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window()));
        QApplication::processEvents();
    }

    void TearDown() override
    {
        window()->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }

    QMenu* window() { return static_cast<QMenu*>(menu.qMenu()); }

    // The menu's picture with one entry hovered (or none), kept for a person to look at.
    QImage pictureHovering(TextAction* entry, QString const& name)
    {
        window()->setActiveAction(entry);
        QApplication::processEvents();
        QImage const picture = test_support::widgetPicture(*window());
        test_support::keepPicture(picture, QStringLiteral("menu_%1_%2").arg(name, GetParam()));
        return picture;
    }

    static QWidget* row(TextAction* entry) { return entry->defaultWidget(); }
    template <class Part> static Part* part(TextAction* entry, char const* name)
    {
        return row(entry)->findChild<Part*>(QLatin1String(name));
    }

    Reading readPart(QImage const& picture, QWidget* widget)
    {
        return test_support::readWidget(picture, window(), widget);
    }

    // The row's own ground, read where neither text nor icon lies: its right end.
    QColor rowGround(QImage const& picture, TextAction* entry)
    {
        QWidget* const frame = row(entry);
        return picture.pixelColor(frame->mapTo(window(), QPoint(frame->width() - 2, frame->height() / 2)));
    }

    std::unique_ptr<ui::Application> application;
    Menu menu;
    TextAction* copy = nullptr;
    TextAction* mirrored = nullptr;
    TextAction* locked = nullptr;
    TextAction* arrangeEntry = nullptr;
};

TEST_P(MenuLegibility, EveryEnabledRowReadsOnItsGroundHoveredOrNot)
{
    QImage const resting = pictureHovering(nullptr, QStringLiteral("resting"));
    for (TextAction* const entry : {copy, mirrored, arrangeEntry}) {
        SCOPED_TRACE(entry->text().toStdString());
        Reading const text = readPart(resting, part<ui::controls::PlainText>(entry, "text"));
        EXPECT_GE(text.ratio, 4.5) << "text: " << text;
    }
    Reading const shortcut = readPart(resting, part<ui::controls::PlainText>(copy, "rightText"));
    EXPECT_GE(shortcut.ratio, 4.5) << "shortcut: " << shortcut;
    Reading const check = readPart(resting, part<ui::controls::SvgIcon>(mirrored, "leftIcon"));
    EXPECT_GE(check.ratio, 3.0) << "check mark: " << check;
    Reading const arrow = readPart(resting, part<ui::controls::SvgIcon>(arrangeEntry, "rightIcon"));
    EXPECT_GE(arrow.ratio, 3.0) << "sub-menu arrow: " << arrow;

    for (TextAction* const entry : {copy, mirrored}) {
        SCOPED_TRACE(entry->text().toStdString());
        QImage const hovered = pictureHovering(entry, QStringLiteral("hover_") + entry->text().toLower());
        QColor const highlight = rowGround(hovered, entry);
        EXPECT_GE(test_support::contrast(highlight, rowGround(resting, entry)), 1.5)
            << "the hovered row stands out: " << highlight.name().toStdString() << " against "
            << rowGround(resting, entry).name().toStdString();
        Reading const text = readPart(hovered, part<ui::controls::PlainText>(entry, "text"));
        EXPECT_GE(text.ratio, 4.5) << "hovered text: " << text;
        EXPECT_EQ(text.ground, highlight) << "the text stands on the highlight";
    }
    QImage const hovered = pictureHovering(copy, QStringLiteral("hover_copy"));
    Reading const hoveredShortcut = readPart(hovered, part<ui::controls::PlainText>(copy, "rightText"));
    EXPECT_GE(hoveredShortcut.ratio, 4.5) << "hovered shortcut: " << hoveredShortcut;
}

TEST_P(MenuLegibility, ADisabledRowIsDimmerThanAnEnabledOneYetStillThere)
{
    QImage const picture = pictureHovering(locked, QStringLiteral("hover_disabled"));
    EXPECT_EQ(rowGround(picture, locked), rowGround(picture, copy)) << "a disabled entry is not highlighted";
    // The entry's name stays there to read; its shortcut, quieter already when enabled, at least to see.
    struct Part
    {
        char const* name;
        double least;
    };
    for (Part const& piece : {Part{"text", 3.0}, Part{"rightText", 2.0}}) {
        SCOPED_TRACE(piece.name);
        Reading const enabled = readPart(picture, part<ui::controls::PlainText>(copy, piece.name));
        Reading const disabled = readPart(picture, part<ui::controls::PlainText>(locked, piece.name));
        EXPECT_LT(disabled.ratio, enabled.ratio) << disabled << " against the enabled " << enabled;
        EXPECT_GE(disabled.ratio, piece.least) << disabled;
    }
}

INSTANTIATE_TEST_SUITE_P(BothThemes, MenuLegibility,
                         ::testing::Values(test_support::nightTheme(), test_support::dayTheme()),
                         [](auto const& info) { return QString(info.param).replace('-', '_').toStdString(); });

} // namespace
