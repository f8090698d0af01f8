// The entry that opens a dialog of its own: the capture area marked by a real drag and Return; what it hands back,
// and that the selection closed with Escape hands back nothing.

#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/source_menu/source_menu_fixture.h"

#include "libcore/video/source/info/custom_area_info.h"
#include "ui/desktop/custom_area_selection.h"
#include "tests/support/ui_services.h"

#include <QPointer>
#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace source_menu_test {

class DialogEntries : public SourceMenuTest
{
protected:
    void TearDown() override
    {
        layer.reset();
        SourceMenuTest::TearDown();
    }

    // Runs `answer` once a modal dialog of that class shows, from inside its own wait.
    template <typename Shown> void whenShown(std::function<void(Shown*)> answer)
    {
        // The poll holds itself only weakly, and each pending timer holds it: it goes once it has run its course.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [answer, self = std::weak_ptr<std::function<void()>>(poll)] {
            // Found among the windows: a frameless full-screen window need not count as the active modal one.
            Shown* dialog = nullptr;
            for (QWidget* const window : QApplication::topLevelWidgets()) {
                if (auto* const shown = qobject_cast<Shown*>(window); shown && shown->isVisible())
                    dialog = shown;
            }
            if (!dialog || !dialog->isVisible()) {
                QTimer::singleShot(50, [again = self.lock()] { (*again)(); });
                return;
            }
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog->window()));
            QTest::qWait(300);
            QPointer<Shown> const guarded(dialog);
            answer(dialog);
            // A dialog the answer did not close would keep the test waiting.
            QTimer::singleShot(3000, [guarded] {
                if (guarded && guarded->isVisible()) {
                    ADD_FAILURE() << guarded->metaObject()->className() << " stayed open";
                    guarded->close();
                }
            });
        };
        QTimer::singleShot(0, [poll] { (*poll)(); });
    }

    // Without a window manager the keys go to the window under the pointer.
    static void pointAt(QWidget* widget)
    {
        QPoint const centre = widget->mapToGlobal(widget->rect().center());
        EXPECT_TRUE(test_support::runXdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())}));
    }

    // Chosen as the menu does it: its windows close, then the entry runs.
    std::vector<std::vector<SourceChoice>> chooseClosing(QStringList const& path)
    {
        auto* const box = liveBox();
        layer = layersOf(box, 2).last();
        SourceMenu menu(core(), false, false, false, ids(box, layer), QVariant::fromValue(layer), services(), nullptr);
        Heard heard(menu);
        main_menu_fixture::whileOpen(
            [&](QMenu*) {
                QAction* const entry = main_menu_fixture::entryAt(menu, path);
                ASSERT_NE(entry, nullptr);
                ASSERT_TRUE(entry->isEnabled());
                while (QMenu* const window = main_menu_fixture::openMenuWindow())
                    window->hide();
                entry->trigger();
            },
            [&] { menu.exec(QPoint(200, 100)); });
        settle();
        EXPECT_EQ(heard.names.size(), heard.sources.size()) << "only sources: " << text(heard.names);
        return heard.sources;
    }

    LayerPtr layer;
};

TEST_F(DialogEntries, ACustomAreaDraggedAndTakenWithReturnComesBackAsItsRectangle)
{
    QRect marked;
    QRect first;
    whenShown<CustomAreaSelection>([&](CustomAreaSelection* selection) {
        first = selection->selectedArea();
        QPoint const grab = first.center();
        // The middle of the rectangle moves it whole, 100 pixels left and 50 up.
        EXPECT_TRUE(test_support::runXdotool(
            {"mousemove", QString::number(grab.x()), QString::number(grab.y()), "sleep", "0.1", "mousedown", "1",
             "mousemove", QString::number(grab.x() - 50), QString::number(grab.y() - 25), "sleep", "0.1", "mousemove",
             QString::number(grab.x() - 100), QString::number(grab.y() - 50), "sleep", "0.1", "mouseup", "1"}));
        marked = selection->selectedArea();
        EXPECT_TRUE(test_support::pressKeys({"Return"}));
    });
    auto const sources = chooseClosing({"Desktop", "Custom area"});
    ASSERT_EQ(sources.size(), 1u);
    ASSERT_EQ(sources.front().size(), 1u);
    ASSERT_EQ(sources.front().front().kind, core::video::source::info::Type::CustomArea);
    EXPECT_EQ(marked, first.translated(-100, -50));
    EXPECT_EQ(sources.front().front().area, marked);
}

TEST_F(DialogEntries, EscapeInTheAreaSelectionHandsBackNothing)
{
    whenShown<CustomAreaSelection>([](CustomAreaSelection* selection) {
        pointAt(selection);
        EXPECT_TRUE(test_support::pressKeys({"Escape"}));
    });
    EXPECT_TRUE(chooseClosing({"Desktop", "Custom area"}).empty());
}

} // namespace source_menu_test
