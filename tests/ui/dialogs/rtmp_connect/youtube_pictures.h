#pragma once

// Pictures of the YouTube stream editor (fresh, and filled in with a thumbnail) and of the thumbnail picker in its
// states (nothing chosen, a wide and a tall picture, a file over the limit, a file that is no picture), in both
// built-in themes, for a person to look at. A program runs at one DPI: the 100 % and 200 % sheets are two entries.

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/rtmp_connect/youtube_editor_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/simple_colored_widget.h"

#include <QVBoxLayout>

namespace youtube_editor_test {

class YoutubePictures : public YoutubeEditor
{
protected:
    void drawAll(char const* scale)
    {
        double const factor = QWidget().logicalDpiY() / 72.0;
        answerCategories(
            {{"10", "Music"}, {"2", "Autos & Vehicles"}, {"20", "Gaming"}, {"28", "Science & Technology"}});
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            auto keep = [&](QWidget& widget, char const* state) {
                settle();
                test_support::keepWidgetPicture(
                    widget, QStringLiteral("youtube_%1_%2_%3")
                                .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            };
            editors.clear();
            rtmp().getYoutubeSettings()->resetToDefault();
            // Tall enough for the whole form, so that the picture shows every control.
            YoutubeEditWidget* const e = editor(false, QSize(460, 800) * factor);
            ASSERT_TRUE(waitFor([&] { return category(e)->count() == 5; }));
            keep(*e, "editor_fresh");

            description().setTitle(QStringLiteral("Friday night build \U0001F3AE"));
            description().setDescription(QStringLiteral("We put the new level together, live.\nBring questions."));
            description().setPrivacy(core::facade::YoutubePrivacy::Unlisted);
            description().setVideoCategoryId(QStringLiteral("20"));
            description().setMadeForKids(core::facade::YoutubeMadeForKids::NotMadeForKids);
            description().setThumbnailFilename(files->png);
            description().setEnableDVR(false);
            keep(*e, "editor_filled");
            thumbnail(e)->setFilename(files->over);
            keep(*e, "editor_thumbnail_too_big");

            // On the form's ground, as the editor shows it.
            ui::controls::SimpleColoredWidget ground;
            ground.setColor(application->themeManager()->currentTheme()->backgroundLight());
            auto* const layout = new QVBoxLayout(&ground);
            layout->setContentsMargins(QMargins(16, 16, 16, 16) * factor);
            auto* const picker = new ThumbnailEditor(&ground);
            layout->addWidget(picker);
            picker->setMaximumFileSize(2097152);
            ground.resize(QSize(452, 123) * factor);
            showTopLevel(&ground);
            keep(ground, "thumbnail_empty");
            picker->setFilename(files->limit);
            keep(ground, "thumbnail_wide");
            picker->setFilename(files->jpeg);
            keep(ground, "thumbnail_tall");
            picker->setFilename(files->over);
            keep(ground, "thumbnail_too_big");
            picker->setFilename(files->text);
            keep(ground, "thumbnail_unsupported");
        }
    }
};

} // namespace youtube_editor_test
