/*
 * Renders the Facebook and Twitch editors state by state and keeps each state as a picture named
 * after the state, the theme and the scale. One script answers the requests for destinations and
 * games; then, for each standard theme, three blocks build an editor, bring it into its states and
 * drop it again. The stored descriptions carry over from block to block and from theme to theme,
 * so each block first stores the values it starts from.
 */
#pragma once

// Pictures of the Facebook and Twitch editors in their states in both themes, for a person to look at; the entry's
// DPI sets the scale (100 % at 72, 200 % at 144).

#include "tests/support/pictures.h"
#include "tests/support/typing.h"
#include "tests/ui/combo_box_choice.h"
#include "tests/ui/dialogs/rtmp_connect/facebook_twitch_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/rtmp_connect/facebook_destinations_wrapper.h"
#include "ui/dialogs/rtmp_connect/facebook_edit_widget.h"
#include "ui/dialogs/rtmp_connect/twitch_edit_widget.h"
#include "ui/dialogs/rtmp_connect/twitch_game_line_edit.h"

namespace fb_tw_test {

using ui::dialogs::rtmp_connect::FacebookDestinationsWrapper;
using ui::dialogs::rtmp_connect::FacebookEditWidget;
using ui::dialogs::rtmp_connect::TwitchEditWidget;
using ui::dialogs::rtmp_connect::TwitchGameLineEdit;

// Adds the drawing to the shared fixture and leaves the test itself, with the DPI it runs at, to
// the entry that derives from it.
class FacebookTwitchPictures : public FacebookTwitch
{
protected:
    // The scale goes into the picture names and the minimum width; it does not change the DPI, so
    // the caller must pass the one that the program runs at.
    void keepSheet(QString const& scale)
    {
        // "200" doubles the minimum width of an editor from 520 to 1040; any other text leaves it
        // at 520.
        int const factor = scale == QLatin1String("200") ? 2 : 1;
        server.setScript(QJsonArray{
            QJsonObject{
                {"command", kDestinations},
                {"result", QJsonObject{{"status", "success"},
                                       {"data", QJsonObject{{"groups", QJsonArray{destinationRecord("g1", "Climbers"),
                                                                                  destinationRecord("g2", "Runners")}},
                                                            {"accounts", QJsonArray{destinationRecord(
                                                                             "p1", "Bakery on the corner")}}}}}}},
            QJsonObject{{"command", kGames},
                        {"result", QJsonObject{{"status", "success"},
                                               {"data", QJsonObject{{"games", QJsonArray{"Celeste", "Celeste Classic",
                                                                                         "Cities: Skylines"}}}}}}},
        });
        for (auto const& theme : test_support::standardThemes()) {
            SCOPED_TRACE(theme.name);
            // Loaded before the editors are built, with the events run after it, so that an editor
            // of this pass never starts in the theme before.
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QApplication::processEvents();
            // A popup keeps its own size; an editor is as wide as the streaming dialog's page.
            auto const keep = [&](QWidget& widget, char const* state, bool popup = false) {
                settle();
                // Only the width has a floor: expandedTo() with a height of 0 keeps the height of
                // the size hint.
                if (!popup)
                    widget.resize(widget.sizeHint().expandedTo(QSize(520 * factor, 0)));
                QApplication::processEvents();
                // The editors paint no ground of their own: the streaming dialog's page does, in the light ground.
                QImage shot(widget.size() * widget.devicePixelRatioF(), QImage::Format_ARGB32);
                // The image is created in device pixels; with the ratio set, render() paints in
                // the widget's own coordinates and still fills it.
                shot.setDevicePixelRatio(widget.devicePixelRatioF());
                // A new QImage holds undefined pixels, so it must be filled before anything is
                // drawn on it.
                shot.fill(application->themeManager()->currentTheme()->backgroundLight());
                // DrawChildren without DrawWindowBackground keeps the filled ground from being
                // painted over by the widget's own background.
                widget.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
                test_support::keepPicture(
                    shot, QStringLiteral("rtmp_%1_%2_%3").arg(QLatin1String(state), QLatin1String(theme.name), scale));
            };

            // Declared outside the blocks because the second one replaces it; the answers count
            // runs on over both wrappers.
            auto wrapper = std::make_unique<FacebookDestinationsWrapper>(streaming, nullptr);
            int answers = 0;
            QObject::connect(wrapper.get(), &FacebookDestinationsWrapper::finished, wrapper.get(), [&] { ++answers; });
            // The pass for the theme before left a typed title and the Group type in the store,
            // and an editor built now would open on them.
            streaming->facebook().setStreamTitle(QString());
            streaming->facebook().setCurrentDestinationType(FacebookDestinationType::Timeline);
            {
                FacebookEditWidget* const form = shown(std::make_unique<FacebookEditWidget>(false, wrapper.get()));
                // The lists must have come before the page row is chosen below, or there would be
                // no page to show.
                ASSERT_TRUE(waitUntil([&] { return answers >= 1; }));
                keep(*form, "facebook_timeline_empty");
                auto* const title = part<ui::controls::LineEdit>(form, "facebookTitle");
                title->setFocus(Qt::MouseFocusReason);
                test_support::typeCharacters(title, QStringLiteral("Bouldering night \u00b7 Salle 2"));
                keep(*form, "facebook_timeline_typed");
                test_support::chooseInComboBox(part<ComboBox>(form, "facebookStreamTo"), 2);
                keep(*form, "facebook_page");
                // The editor must go before the next block replaces the wrapper it points to.
                widgets.clear();
            }
            {
                streaming->facebook().setCurrentDestinationType(FacebookDestinationType::Group);
                // The script lists g1 and g2 only, so g9 is the missing group.
                streaming->facebook().setCurrentDestination({"g9", "A club that is gone"});
                // A wrapper of its own: the stored group is shown, disabled, once the answer lacks it.
                wrapper = std::make_unique<FacebookDestinationsWrapper>(streaming, nullptr);
                QObject::connect(wrapper.get(), &FacebookDestinationsWrapper::finished, wrapper.get(),
                                 [&] { ++answers; });
                // Deferred, so the store keeps g9; an immediate editor would store the first
                // listed group in its place.
                FacebookEditWidget* const form = shown(std::make_unique<FacebookEditWidget>(true, wrapper.get()));
                // The first wrapper brought one answer and this one brings the second.
                ASSERT_TRUE(waitUntil([&] { return answers >= 2; }));
                keep(*form, "facebook_group_missing");
                auto* const list = part<ComboBox>(form, "facebookDestination");
                list->showPopup();
                ASSERT_TRUE(waitUntil([&] { return list->isPopupVisible(); }));
                // The popup is a top-level window of its own, so it is looked for as a visible
                // window that is not the form and holds an item view.
                for (QWidget* const top : QApplication::topLevelWidgets())
                    if (top->isVisible() && top != form && top->findChild<QAbstractItemView*>())
                        keep(*top, "facebook_group_missing_list", true);
                list->hidePopup();
                widgets.clear();
            }
            {
                // The Twitch block ends with a server stored and a game typed, so the next theme
                // needs them emptied to show the empty state.
                streaming->twitch().setTitle(QString());
                streaming->twitch().setGame(QString());
                streaming->twitch().setServer(QString(), QString());
                // The servers are handed in as a map; the script has no rule for the command that
                // lists them.
                TwitchEditWidget* const form = shown(
                    std::make_unique<TwitchEditWidget>(false, streaming,
                                                       QMap<QString, QString>{{"EU: Amsterdam", "rtmp://ams/app"},
                                                                              {"US West: Seattle", "rtmp://sea/app"}}));
                keep(*form, "twitch_empty");
                auto* const game = part<TwitchGameLineEdit>(form, "twitchGame");
                game->setFocus(Qt::MouseFocusReason);
                QTest::keyClicks(game, QStringLiteral("Cel"));
                // "Cel" lets Celeste and Celeste Classic through and hides Cities: Skylines, so
                // two names mean that the answer has come and the filter has run.
                ASSERT_TRUE(waitUntil([&] { return shownNames(game).size() == 2; }));
                keep(*form, "twitch_game_typed");
                for (auto* const item : entries())
                    if (item->window()->isVisible()) {
                        // The window around the entry is drawn, not the entry, so the first
                        // visible one is enough and the loop ends there.
                        keep(*item->window(), "twitch_game_suggestions", true);
                        break;
                    }
                // Set through the facade while the form is open, not chosen in its list, so the
                // picture shows the form after the stored server changed beneath it.
                streaming->twitch().setServer(QStringLiteral("US West: Seattle"), QStringLiteral("rtmp://sea/app"));
                keep(*form, "twitch_server_chosen");
                // No editor is left alive when the next theme is loaded.
                widgets.clear();
            }
        }
    }
};

} // namespace fb_tw_test
