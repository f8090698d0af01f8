/*
 * Opens the playlist settings dialog over a layer of a real engine root and checks three things:
 * picks reach that layer's player at once, the title and separator follow a theme change, and no
 * dialog comes up without a layer. The fixture's layerId() creates the scene's layer when it has
 * none, and the dialog takes that ID together with the facades. Widgets are found by type,
 * parentage or row count, so a change to the dialog's child structure can break the lookups before
 * any behaviour does.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/playlist/playlist_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/video/playlist_widget.h"

#include <stdexcept>

VZ_USE_TEST_MAIN(interface_application);

namespace playlist_dialog_test {

using core::video::transition::Type;
using namespace playlist_test;
using ui::dialogs::PlaylistSettingsDialog;

class PlaylistDialog : public PlaylistTest
{
protected:
    // Searches direct children only, so labels nested in the page are not taken for the title. The
    // loop returns on its first pass; nullptr means that there is no such child.
    static ui::controls::PlainText* title(PlaylistSettingsDialog& dialog)
    {
        for (auto* const label : dialog.findChildren<ui::controls::PlainText*>(QString(), Qt::FindDirectChildrenOnly))
            return label;
        return nullptr;
    }
    // Tells the items list from the other combo boxes by its ten rows; adding or removing a preset
    // duration makes this return nullptr.
    static ui::controls::ComboBox* items(PlaylistSettingsDialog& dialog)
    {
        for (auto* const box : dialog.findChildren<ui::controls::ComboBox*>())
            if (box->count() == 10)
                return box;
        return nullptr;
    }
};

// Every change applies while the dialog is open; the close button rejects, and closing undoes nothing.
TEST_F(PlaylistDialog, ChangesApplyWhileOpenAndTheCloseButtonRejects)
{
    // Holding the shared pointer keeps the layer alive while the test uses its raw player pointer.
    auto const target = layer();
    ASSERT_TRUE(target);
    core::video::player::Player* const bound = target->player();
    // Set before the dialog is built, so the dialog has to read 10s from the player.
    bound->playlist()->setCommonDuration(Seconds(10));
    PlaylistSettingsDialog dialog(&root->facades, layerId());
    bool closed = false;
    int const result = runModal<PlaylistSettingsDialog>(
        dialog,
        [&](PlaylistSettingsDialog& shown) {
            ASSERT_NE(title(shown), nullptr);
            EXPECT_EQ(title(shown)->text(), "Playlist Settings");
            EXPECT_EQ(items(shown)->currentText(), "10s") << "the page is bound to the layer's player";
            // Row 3 of 3s, 5s, 10s, 20s is the 20 seconds expected next.
            chooseRow(items(shown), 3);
            EXPECT_EQ(bound->playlist()->commonDuration(), Seconds(20)) << "at once, with the dialog open";
            auto* const close = shown.findChild<ui::controls::IconedButton*>(QString(), Qt::FindDirectChildrenOnly);
            click(close);
        },
        &closed);
    EXPECT_TRUE(closed);
    // 0 is the value of QDialog::Rejected.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bound->playlist()->commonDuration(), Seconds(20));
}

TEST_F(PlaylistDialog, AThemeChangeRecoloursTheTitleAndTheSeparatorOnceTheEventLoopRuns)
{
    loadTheme(test_support::standardThemes()[0]);
    PlaylistSettingsDialog dialog(&root->facades, layerId());
    // The separator has no meta-object of its own, so a search by type would match any widget.
    ui::controls::Separator* separator = nullptr;
    for (QWidget* const child : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* const found = dynamic_cast<ui::controls::Separator*>(child))
            separator = found;
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->height(), 1);
    auto const night = application->themeManager()->currentTheme();
    EXPECT_EQ(title(dialog)->textColor(), night->text().normal(0));
    EXPECT_EQ(separator->fillColor(), night->backgroundDark());

    application->themeManager()->load(ui::common::theme::standardThemePath(test_support::standardThemes()[1].theme));
    auto const day = application->themeManager()->currentTheme();
    // If both themes had the same colour, the queued check below would pass even for a separator
    // that had already been recoloured.
    ASSERT_NE(day->backgroundDark(), night->backgroundDark());
    EXPECT_EQ(separator->fillColor(), night->backgroundDark()) << "queued";
    QApplication::processEvents();
    EXPECT_EQ(title(dialog)->textColor(), day->text().normal(0));
    EXPECT_EQ(separator->fillColor(), day->backgroundDark());
}

// Without facades, or for an ID that names no layer (never one, or one the engine let go), there is nothing to edit:
// the constructor refuses and showFor() shows nothing.
TEST_F(PlaylistDialog, ALayerIsRequired)
{
    struct Case
    {
        char const* name;
        bool withFacades;
        // Called in its own case's turn, so the layer that "Gone" adds and removes does not exist
        // while the earlier cases run.
        std::function<int()> id;
    };
    Case const cases[] = {
        {"NoFacades", false, [this] { return layerId(); }},
        {"Unknown", true, [] { return 777777; }},
        {"Zero", true, [] { return 0; }},
        {"Gone", true,
         [this] {
             core::video::box::IBox* const box = root->video()->boxCollection()->boxAtIndex(0);
             box->setPipMode(core::video::pip::FreePip);
             int const id = root->facades.layers().addLayer(box->id());
             // Unlike 777777, this ID did name a layer until the removal.
             EXPECT_TRUE(root->facades.layers().removeLayer(id));
             return id;
         }},
    };
    for (Case const& item : cases) {
        int const id = item.id();
        core::facade::Facades* const facades = item.withFacades ? &root->facades : nullptr;
        EXPECT_THROW(PlaylistSettingsDialog(facades, id), std::invalid_argument) << item.name;
        EXPECT_FALSE(PlaylistSettingsDialog::showFor(facades, id)) << item.name;
        // A false result is not enough: a modal dialog left open would also block input for the
        // cases after it.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << item.name;
    }
}

} // namespace playlist_dialog_test
