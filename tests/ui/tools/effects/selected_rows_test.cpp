// An effect's row and a pack's section alone, with the interface's theme: which buttons show for a shown, hidden or
// favourite effect with and without the pointer, the picture's place after the padding, and the section's fold.
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/base_button.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/effects/expander.h"
#include "ui/tools/effects/selected_effect_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace selected_rows_test {

using ui::common::State;
using ui::common::VisualState;
using ui::tools::effects::Expander;
using ui::tools::effects::SelectedEffectWidget;

class SelectedEffectRows : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        test_support::moveCursorAway();
        ThemedWidgets::TearDown();
    }

    static ui::controls::BaseButton* button(QWidget* row, char const* name)
    {
        return dynamic_cast<ui::controls::BaseButton*>(row->findChild<QWidget*>(QString::fromLatin1(name)));
    }

    QColor textColour(VisualState look) const
    {
        return application->themeManager()->currentTheme()->text().color(State(0, look));
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

// Favourite, eye and cross of a row as the effect's state and the pointer say: a hidden effect keeps its eye and
// greys its name, a favourite keeps its star, the cross shows only under the pointer.
TEST_F(SelectedEffectRows, TheButtonsFollowTheEffectAndThePointer)
{
    struct Case
    {
        char const* what;
        bool enabled;
        bool favourite;
        bool hovered;
        bool star;
        bool eye;
        bool cross;
        int starState;
        int eyeState;
    };
    Case const cases[] = {
        {"shown", true, false, false, false, false, false, 1, 1},
        {"shown, pointer over it", true, false, true, true, true, true, 1, 1},
        {"hidden", false, false, false, false, true, false, 0, 0},
        {"hidden, pointer over it", false, false, true, true, true, true, 0, 0},
        {"favourite", true, true, false, true, false, false, 2, 1},
        {"hidden favourite", false, true, false, true, true, false, 2, 0},
    };
    QWidget host;
    host.setGeometry(100, 100, 300, 60);
    auto* const row = new SelectedEffectWidget;
    row->setParent(&host);
    row->setGeometry(0, 10, 300, 40);
    row->setTitle(QStringLiteral("Aurora"));
    showTopLevel(&host);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        row->setItemEnabled(c.enabled);
        row->setFavourite(c.favourite);
        if (c.hovered)
            test_support::moveCursorTo(row);
        else
            test_support::moveCursorAway();
        // The window system reports the pointer's arrival or departure in its own time.
        QElapsedTimer clock;
        clock.start();
        while (row->underMouse() != c.hovered && clock.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        settle();
        ASSERT_EQ(row->underMouse(), c.hovered);
        EXPECT_EQ(!button(row, "selectedEffectFavourite")->isHidden(), c.star);
        EXPECT_EQ(!button(row, "selectedEffectVisibility")->isHidden(), c.eye);
        EXPECT_EQ(!button(row, "selectedEffectRemove")->isHidden(), c.cross);
        EXPECT_EQ(button(row, "selectedEffectFavourite")->activatedStateId(), c.starState);
        EXPECT_EQ(button(row, "selectedEffectVisibility")->activatedStateId(), c.eyeState);
        EXPECT_EQ(row->resolveFavouriteStateID(), c.starState);
        auto* const title = dynamic_cast<ui::controls::PlainText*>(row->findChild<QWidget*>("selectedEffectTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->textColor(), textColour(c.enabled ? VisualState::hover : VisualState::disabled));
    }
}

// The buttons' clicks arrive as the row's requests one turn later.
TEST_F(SelectedEffectRows, ClicksBecomeRequests)
{
    SelectedEffectWidget row;
    row.setItemEnabled(true);
    QSignalSpy favourite(&row, &SelectedEffectWidget::toggleFavouriteRequested);
    QSignalSpy visibility(&row, &SelectedEffectWidget::toggleVisibilityRequested);
    QSignalSpy removal(&row, &SelectedEffectWidget::removeRequested);
    emit button(&row, "selectedEffectFavourite")->clicked(Qt::NoModifier);
    emit button(&row, "selectedEffectVisibility")->clicked(Qt::NoModifier);
    emit button(&row, "selectedEffectRemove")->clicked(Qt::NoModifier);
    EXPECT_EQ(favourite.count() + visibility.count() + removal.count(), 0) << "queued";
    settle();
    EXPECT_EQ(favourite.count(), 1);
    EXPECT_EQ(visibility.count(), 1);
    EXPECT_EQ(removal.count(), 1);
}

// The picture sits at the padding, centred in the row's height, 24 by 24 at 72 DPI; the title starts 8 further on.
// A picture larger than the square shows its middle.
TEST_F(SelectedEffectRows, ThePictureSitsAtThePaddingAndShowsItsMiddle)
{
    struct Case
    {
        int padding;
        int height;
        QRect rect;
    };
    Case const cases[] = {{0, 40, QRect(0, 8, 24, 24)}, {16, 40, QRect(16, 8, 24, 24)}, {40, 41, QRect(40, 8, 24, 24)}};
    SelectedEffectWidget row;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.padding);
        row.setLeftPadding(c.padding);
        row.resize(300, c.height);
        EXPECT_EQ(row.thumbnailRect(), c.rect);
        EXPECT_EQ(row.layout()->contentsMargins().left(), c.padding + 8 + 24);
    }

    // Left third red, middle green, right third blue: the row shows green only.
    QImage picture(72, 24, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            picture.setPixelColor(x, y, Qt::red);
            picture.setPixelColor(x + 48, y, Qt::blue);
        }
    }
    row.setLeftPadding(16);
    row.resize(300, 40);
    row.setThumbnail(QPixmap::fromImage(picture));
    QImage painted(row.size(), QImage::Format_ARGB32);
    painted.fill(Qt::black);
    row.render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect const shown = row.thumbnailRect();
    EXPECT_EQ(painted.pixelColor(shown.center()), QColor(Qt::green));
    EXPECT_EQ(painted.pixelColor(shown.left() + 2, shown.center().y()), QColor(Qt::green));
    EXPECT_EQ(painted.pixelColor(shown.right() - 2, shown.center().y()), QColor(Qt::green));
    EXPECT_EQ(painted.pixelColor(shown.left() - 3, shown.center().y()), QColor(Qt::black)) << "nothing before it";
}

// The section folds only when told and only with content; a hidden content makes it folded; a hidden section keeps
// its eye; its header and buttons report clicks one turn later.
TEST_F(SelectedEffectRows, TheSectionFoldsWhenToldAndReportsClicks)
{
    QWidget host;
    host.setGeometry(100, 100, 300, 200);
    auto* const section = new Expander;
    section->setParent(&host);
    section->setGeometry(0, 0, 300, 150);
    section->setTitle(QStringLiteral("Summer"));
    showTopLevel(&host);

    section->collapse();
    EXPECT_FALSE(section->isCollapsed()) << "no content, nothing to fold";
    auto* const content = new QLabel(QStringLiteral("rows"));
    section->setContent(content);
    EXPECT_FALSE(section->isCollapsed()) << "a content never shown is not folded";
    section->collapse();
    EXPECT_TRUE(section->isCollapsed());
    EXPECT_TRUE(content->isHidden());
    section->expand();
    EXPECT_FALSE(content->isHidden());

    auto* const hidden = new QLabel(QStringLiteral("more rows"));
    hidden->hide();
    section->setContent(hidden);
    EXPECT_TRUE(section->isCollapsed()) << "a hidden content";
    settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto* const eye = button(section, "expanderVisibility");
    auto* const cross = button(section, "expanderRemove");
    ASSERT_TRUE(eye && cross);
    test_support::moveCursorAway();
    section->setItemEnabled(false);
    EXPECT_FALSE(eye->isHidden()) << "a hidden section keeps its eye";
    EXPECT_TRUE(cross->isHidden());
    section->setItemEnabled(true);
    EXPECT_TRUE(eye->isHidden());
    test_support::moveCursorTo(section, QPoint(20, 10));
    // The enter event may come a few turns of the loop later on a loaded machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !eye->isHidden() && !cross->isHidden(); }, 5000))
        << "the pointer over the section shows its eye and cross";
    EXPECT_EQ(eye->activatedStateId(), 1);

    QSignalSpy clicked(section, &Expander::clicked);
    QSignalSpy visible(section, &Expander::visibleClicked);
    QSignalSpy removed(section, &Expander::removeClicked);
    emit button(section, "expanderHeader")->clicked(Qt::NoModifier);
    emit eye->clicked(Qt::NoModifier);
    emit cross->clicked(Qt::NoModifier);
    EXPECT_EQ(clicked.count() + visible.count() + removed.count(), 0) << "queued";
    settle();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(visible.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_TRUE(section->isCollapsed()) << "a click alone folds nothing";
}

} // namespace selected_rows_test
