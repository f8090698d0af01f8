#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/marks_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/tools/effects/effect_widget.h"

#include <QSignalSpy>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace effect_marks {

using ui::common::State;
using ui::common::VisualState;
using ui::tools::effects::EffectWidget;

// A tile driven as a person drives it on an X display: the pointer, the Ctrl key and typing through the X server.
class EffectTileOnX11 : public EffectMarksTest
{
protected:
    void SetUp() override
    {
        EffectMarksTest::SetUp();
        host = std::make_unique<QWidget>();
        host->setGeometry(300, 200, 400, 200);
        paintThemeGround(*host);
        tile = new EffectWidget();
        tile->setParent(host.get());
        tile->setGeometry(40, 40, 130, 100);
        tile->setName(QStringLiteral("Sunset"));
        tile->setRemovable(true);
        showTopLevel(host.get());
        settle();
    }

    void TearDown() override
    {
        host.reset();
        EffectMarksTest::TearDown();
    }

    static bool moveTo(QWidget* widget, QPoint local)
    {
        QPoint const global = widget->mapToGlobal(local);
        return test_support::runXdotool(
            {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    }

    static bool clickAt(QWidget* widget, QPoint local, bool control = false)
    {
        QPoint const global = widget->mapToGlobal(local);
        QStringList arguments{QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
        if (control)
            arguments << QStringLiteral("keydown") << QStringLiteral("ctrl");
        arguments << QStringLiteral("click") << QStringLiteral("1");
        if (control)
            arguments << QStringLiteral("keyup") << QStringLiteral("ctrl");
        bool const sent = test_support::runXdotool(arguments);
        // Clicks that follow each other are not one double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        return sent;
    }

    QWidget* child(char const* name) const { return tile->findChild<QWidget*>(QLatin1String(name)); }
    QColor accent() const { return theme()->accent().color(State(0, VisualState::normal)); }

    std::unique_ptr<QWidget> host;
    EffectWidget* tile = nullptr;
};

TEST_F(EffectTileOnX11, ThumbnailClicksAddOrAddAnother)
{
    QSignalSpy activated(tile, &EffectWidget::activated);
    for (bool const control : {false, true, false}) {
        SCOPED_TRACE(control);
        int const before = activated.count();
        ASSERT_TRUE(clickAt(tile->thumbnailWidget(), QPoint(30, 40), control));
        ASSERT_TRUE(waitFor([&] { return activated.count() > before; }));
        EXPECT_EQ(activated.count(), before + 1);
        EXPECT_EQ(activated.last().at(0).toBool(), control);
    }
}

// The border fades in over 160 ms under the pointer with the star and the remove button, and out again when the
// pointer leaves, unless selected; the name line alone only recolours the name.
TEST_F(EffectTileOnX11, HoverFadesTheBorderAndShowsTheButtons)
{
    QWidget* const star = child("favouriteButton");
    QWidget* const remove = child("removeButton");
    ASSERT_TRUE(star && remove);
    EXPECT_FALSE(star->isVisible());
    EXPECT_FALSE(remove->isVisible());

    ASSERT_TRUE(moveTo(tile->thumbnailWidget(), QPoint(50, 40)));
    ASSERT_TRUE(waitFor([&] { return star->isVisible(); }));
    EXPECT_TRUE(remove->isVisible());
    QApplication::processEvents();
    // Half way through the fade the border is part way in; at its end it is the accent colour.
    stepAt(m_now + 80);
    int const halfway = tile->borderColor().alpha();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, accent().alpha());
    stepAt(m_now + 100);
    EXPECT_EQ(tile->borderColor(), accent());

    // Onto the name line: the thumbnail loses the pointer, the tile keeps it.
    ASSERT_TRUE(moveTo(tile->nameWidget(), QPoint(20, tile->nameWidget()->height() / 2)));
    ASSERT_TRUE(waitFor([&] { return !star->isVisible(); }));
    EXPECT_FALSE(remove->isVisible());
    stepAt(m_now + 200);
    EXPECT_EQ(tile->borderColor().alpha(), 0);
    EXPECT_TRUE(tile->underMouse());

    // Selected and a favourite: border and star stay without the pointer.
    tile->setSelected(true);
    tile->setFavourite(true);
    ASSERT_TRUE(moveTo(host.get(), QPoint(350, 180)));
    settle();
    EXPECT_EQ(tile->borderColor(), accent());
    EXPECT_TRUE(star->isVisible());
    EXPECT_FALSE(remove->isVisible());
}

TEST_F(EffectTileOnX11, StarAndRemoveButtonsAsk)
{
    QSignalSpy favourite(tile, &EffectWidget::toggleFavouriteRequested);
    QSignalSpy remove(tile, &EffectWidget::removeRequested);
    QSignalSpy activated(tile, &EffectWidget::activated);
    ASSERT_TRUE(moveTo(tile->thumbnailWidget(), QPoint(50, 40)));
    ASSERT_TRUE(waitFor([&] { return child("favouriteButton")->isVisible(); }));
    QWidget* const star = child("favouriteButton");
    ASSERT_TRUE(clickAt(star, star->rect().center()));
    ASSERT_TRUE(waitFor([&] { return favourite.count() == 1; }));
    QWidget* const cross = child("removeButton");
    ASSERT_TRUE(clickAt(cross, cross->rect().center()));
    ASSERT_TRUE(waitFor([&] { return remove.count() == 1; }));
    EXPECT_EQ(favourite.count(), 1);
    // The buttons' clicks are theirs, not the thumbnail's.
    EXPECT_EQ(activated.count(), 0);
}

// A click on the name opens the editor with the name selected; typing replaces it, and Return or Escape ask for
// what was typed.
TEST_F(EffectTileOnX11, RenameByTyping)
{
    QSignalSpy requests(tile, &EffectWidget::renameRequest);
    struct Case
    {
        char const* typed;
        char const* endKey;
        char const* requested;
    };
    Case const cases[] = {
        {"Dawn", "Return", "Dawn"},
        {"Dusk", "Escape", "Dusk"},
        {"", "Return", "Sunset"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.endKey);
        int const before = requests.count();
        ASSERT_TRUE(clickAt(tile->nameWidget(), QPoint(30, tile->nameWidget()->height() / 2)));
        ASSERT_TRUE(waitFor([&] { return tile->isEditing(); }));
        // A second click on the line starts no second editor.
        ASSERT_TRUE(clickAt(tile->nameWidget(), QPoint(60, tile->nameWidget()->height() / 2)));
        EXPECT_EQ(tile->findChildren<QWidget*>(QStringLiteral("nameEditor")).size(), 1);
        if (*c.typed) {
            // The second click placed the cursor; select everything again before typing over it.
            ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+a")}));
            ASSERT_TRUE(test_support::runXdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QLatin1String(c.typed)}));
        }
        ASSERT_TRUE(test_support::pressKeys({QLatin1String(c.endKey)}));
        ASSERT_TRUE(waitFor([&] { return requests.count() > before; }));
        EXPECT_EQ(requests.last().at(0).toString(), QLatin1String(c.requested));
        EXPECT_FALSE(tile->isEditing());
        // The name stays until the owner sets the new one.
        EXPECT_EQ(tile->name(), QStringLiteral("Sunset"));
    }
    EXPECT_EQ(requests.count(), 3);
}

} // namespace effect_marks
