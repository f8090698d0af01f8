/*
 * Fills a live effect stack, opens the pane over it and saves what the pane shows in each theme of
 * standardThemes. drawAll runs the whole sequence; the helpers below it tell when the rows are
 * ready and write the files. A row may be there before its picture is, so each change of order is
 * followed by a wait before anything is grabbed. The favourite and the pack are put back at the
 * end.
 */
#pragma once

// Pictures of the selected effects for a person to look at, in both built-in themes: the stack's order with a
// hidden effect and a favourite, the same grouped by name with the pack's section open and folded. The 100 % and
// 200 % sheets are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/effects/selected_fixture.h"
#include "tests/ui/when_ready.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/effects/selected_effect_widget.h"

#include <QMenu>

namespace selected_effects {

class SelectedEffectsPictures : public SelectedEffectsTest
{
protected:
    void drawAll(char const* scale)
    {
        EffectHash const x = addPicture(QStringLiteral("Xanadu"), QColor(220, 60, 60));
        EffectHash const y = addPicture(QStringLiteral("Yellow Glow"), QColor(230, 200, 40));
        EffectHash const z = addPicture(QStringLiteral("Zebra Stripes With A Rather Long Name"), QColor(40, 90, 220));
        EffectHash const w = addPicture(QStringLiteral("Wave"), QColor(40, 180, 120));
        ASSERT_FALSE(x.isZero() || y.isZero() || z.isZero() || w.isZero());
        int const pack = catalog().createPack(QStringLiteral("Summer"));
        ASSERT_GE(pack, 0);
        // Wave stays outside the pack, so the sort by name gives two top-level rows, the section
        // and Wave, where the stack's order gives four.
        ASSERT_TRUE(catalog().setEffectsPack({x, y, z}, pack));
        bool const wasFavourite = catalog().isFavourite(y);
        catalog().setFavourite(y, true);
        int const stack = addStackObject();
        ASSERT_GT(stack, 0);
        for (EffectHash const& hash : {w, x, y, z})
            ASSERT_GE(catalog().pushBackInstance(stack, hash), 0);
        // Pushed as Wave, Xanadu, Yellow Glow, Zebra, so index 1 is Xanadu, the hidden one.
        catalog().setInstanceEnabled(stack, catalog().instances(stack).at(1).id, false);
        settle();
        openPanel(stack);
        for (auto const& which : test_support::standardThemes()) {
            loadTheme(which.theme);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(which.name), QLatin1String(scale));
            // openPanel sized the pane in plain pixels; this size follows the DPI.
            view->resize(int(300_dpx), int(260_dpy));
            showTopLevel(view.get());
            presenter()->setSortByZOrder(true);
            ASSERT_TRUE(waitFor([&] { return rowNames().size() == 4 && thumbnailsShown(); }));
            settle();
            keep(QStringLiteral("selected_effects_z_order") + suffix);
            keepMenu(QStringLiteral("selected_effects_menu_z_order") + suffix);

            presenter()->setSortByZOrder(false);
            ASSERT_TRUE(waitFor([&] {
                return rowNames() == QStringList({"[Summer]", "Wave"}) && thumbnailsShown();
            })) << rowNames().join(',').toStdString();
            settle();
            keep(QStringLiteral("selected_effects_by_name") + suffix);
            keepMenu(QStringLiteral("selected_effects_menu_by_name") + suffix);
            // row looks for the bare name; the brackets in the list above are added by namesOf
            // alone.
            presenter()->collapseGroup(row(QStringLiteral("Summer")));
            for (int i = 0; i < 5; ++i)
                settle();
            keep(QStringLiteral("selected_effects_by_name_folded") + suffix);
            // Unfolded again, so that the next theme begins with the section open.
            presenter()->expandGroup(row(QStringLiteral("Summer")));
            settle();
        }
        presenter()->setSortByZOrder(true);
        closePanel();
        catalog().setFavourite(y, wasFavourite);
        catalog().removePack(pack);
    }

    // Every effect row at any depth has its picture.
    bool thumbnailsShown() const
    {
        QList<ui::tools::effects::SelectedEffectWidget*> const shown =
            view->findChildren<ui::tools::effects::SelectedEffectWidget*>();
        // An empty list counts as not ready; all_of alone would be true for it.
        return !shown.isEmpty() &&
               std::all_of(shown.begin(), shown.end(), [](auto* row) { return !row->thumbnail().isNull(); });
    }

    // The list's menu as it opens over the pane, then closed.
    void keepMenu(QString const& name)
    {
        // Set up before menuRequested, because ran() is asked as soon as that call returns: the
        // grab has to happen while the menu is still open, and closing the menu is its last step.
        test_support::WhenReady const grab(
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
            [&] {
                auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QTest::qWait(200);
                test_support::keepPicture(menu->grab().toImage(), name);
                menu->close();
            });
        presenter()->menuRequested();
        EXPECT_TRUE(grab.ran()) << name.toStdString();
        settle();
    }

    void keep(QString const& name) { test_support::keepPicture(test_support::widgetPicture(*view), name); }
};

} // namespace selected_effects
