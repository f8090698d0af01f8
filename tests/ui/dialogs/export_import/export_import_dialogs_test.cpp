// The dialogs of project and preset packages, shown for real over a main window host: what the export dialog
// returns and shows, the import warning's answers, and how the replacement dialog groups missing sources into rows
// and what its Apply hands back.

#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/common/registered_sign.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/export_import/project_export.h"
#include "ui/dialogs/export_import/project_import_warning.h"
#include "ui/dialogs/export_import/replace_missing_resources.h"

#include <QDir>
#include <QFile>

VZ_USE_TEST_MAIN(interface_application);

namespace export_import_dialogs_test {

using namespace dialog_kit;
using core::facade::MissingSource;
using Kind = core::video::source::info::Type;
using ui::dialogs::export_import::ProjectExport;
using ui::dialogs::export_import::ProjectImportWarning;
using ui::dialogs::export_import::ReplacementChoices;
using ui::dialogs::export_import::ReplaceMissingResources;
using ui::project::ExportOptions;

class ExportImportDialogs : public DialogKitTest
{
};

// Relies on child order: the first line edit found is the target path, and the tests below take
// index 1 as the template's preview path. front() needs a non-empty list, so the dialog must have
// at least one line edit.
ui::controls::LineEdit* targetOf(ProjectExport& dialog)
{
    return dialog.findChildren<ui::controls::LineEdit*>().front();
}

ui::controls::CheckBox* boxWithText(QWidget& dialog, QString const& text)
{
    // The label must match exactly, letter case included. Callers use the result without a null
    // check, so a reworded box has to be changed in the tests too.
    for (auto* const box : dialog.findChildren<ui::controls::CheckBox*>())
        if (box->text() == text)
            return box;
    return nullptr;
}

ui::controls::PlainText* percentLabel(QWidget& dialog)
{
    // The label is known only by its text, so it is found once that text ends in a percent sign.
    // findChildren also returns hidden widgets, which lets the progress test find the label again
    // after it has been hidden.
    for (auto* const label : dialog.findChildren<ui::controls::PlainText*>())
        if (label->text().endsWith(QLatin1Char('%')))
            return label;
    return nullptr;
}

// Each case builds a dialog from given options, compares the target it shows, edits it if the case
// has an edit, and then checks options(). Nothing is exported; the test is about how options go in
// and come out. For example, "Project 2024-05-01 10.20.30" is shown as "Project 2024-05-01 10.20"
// and comes back with ".vzpro" added.
TEST_F(ExportImportDialogs, TheExportDialogReturnsWhatItsModeOffers)
{
    QString const folder = QDir::home().filePath(QStringLiteral("exports"));
    struct Case
    {
        char const* name;
        ExportOptions given;
        // May be null, in which case the dialog's options are read just as they were given.
        std::function<void(ProjectExport&)> edit;
        // The text expected before the edit, with native separators and without an extension.
        QString shownTarget;
        std::function<void(ExportOptions const&)> check;
    };
    // The type is left at its default, which the first case expects back as projectType.
    ExportOptions project;
    project.path = folder + QStringLiteral("/Project 2024-05-01 10.20.30");
    ExportOptions preset;
    preset.type = ExportOptions::presetType;
    preset.path = folder + QStringLiteral("/Interview");
    // Set on purpose: the preset case expects false back, which shows that the dialog drops the
    // flag and does not merely pass on an unset one.
    preset.exportAudioSettings = true;
    ExportOptions templated = preset;
    templated.exportAsTemplate = true;
    // Differs from the path the edits type in, so "/tmp/chosen.png" in the result can only come
    // from the line edit.
    templated.templatePreviewPath = folder + QStringLiteral("/given.png");
    ExportOptions upper = project;
    // The upper-case extension is cut from the shown target just as a lower-case one would be:
    // "Show.VZPRO" appears as "Show".
    upper.path = folder + QStringLiteral("/Show.VZPRO");
    Case const cases[] = {
        {"a project's time keeps its minutes only", project, nullptr,
         QDir::toNativeSeparators(folder + QStringLiteral("/Project 2024-05-01 10.20")),
         [&](ExportOptions const& o) {
             EXPECT_EQ(o.type, ExportOptions::projectType);
             EXPECT_EQ(o.path, folder + QStringLiteral("/Project 2024-05-01 10.20.vzpro"));
             EXPECT_TRUE(o.exportAudioSettings);
             EXPECT_FALSE(o.exportAsTemplate);
             EXPECT_TRUE(o.templatePreviewPath.isNull());
         }},
        {"a preset offers no audio settings", preset, nullptr, QDir::toNativeSeparators(folder + "/Interview"),
         [&](ExportOptions const& o) {
             EXPECT_EQ(o.path, folder + QStringLiteral("/Interview.vzbox"));
             EXPECT_FALSE(o.exportAudioSettings);
             EXPECT_TRUE(o.exportActiveEffects);
         }},
        {"a template's preview only with the box ticked", templated,
         [](ProjectExport& d) {
             d.findChildren<ui::controls::LineEdit*>().at(1)->setText(QStringLiteral("/tmp/chosen.png"));
             // Unticked after the path has been typed, so the preview field is filled when
             // options() is read and the path still has to be left out.
             boxWithText(d, QStringLiteral("Export as a Template"))->setChecked(false);
         },
         QDir::toNativeSeparators(folder + "/Interview"),
         [](ExportOptions const& o) {
             EXPECT_FALSE(o.exportAsTemplate);
             // isNull() is stricter than isEmpty(): an empty string that is not null would fail
             // here.
             EXPECT_TRUE(o.templatePreviewPath.isNull());
         }},
        {"a template with its preview", templated,
         [](ProjectExport& d) {
             d.findChildren<ui::controls::LineEdit*>().at(1)->setText(QStringLiteral("/tmp/chosen.png"));
         },
         QDir::toNativeSeparators(folder + "/Interview"),
         [](ExportOptions const& o) {
             EXPECT_TRUE(o.exportAsTemplate);
             EXPECT_EQ(o.templatePreviewPath.toStdString(), "/tmp/chosen.png");
         }},
        {"the ticked kinds of files", project,
         [](ProjectExport& d) {
             boxWithText(d, QStringLiteral("Movie files"))->setChecked(true);
             boxWithText(d, QStringLiteral("PPT files"))->setChecked(true);
         },
         QDir::toNativeSeparators(folder + QStringLiteral("/Project 2024-05-01 10.20")),
         [](ExportOptions const& o) {
             // These three boxes are not touched by the edit, so the check also covers their state
             // in a fresh dialog.
             EXPECT_FALSE(o.exportEffectFiles || o.exportImageFiles || o.exportPdfFiles);
             EXPECT_TRUE(o.exportMovieFiles && o.exportPptFiles);
         }},
        {"an extension of any letter case stays", upper,
         [](ProjectExport& d) {
             // Types the extension back in after the dialog has cut it. The result must be neither
             // "Show.VZPRO.vzpro" nor a lower-case spelling. The lambda captures nothing, so it
             // builds the same folder from the home path again.
             targetOf(d)->setText(QDir::toNativeSeparators(QDir::homePath() + "/exports/Show.VZPRO"));
         },
         QDir::toNativeSeparators(folder + QStringLiteral("/Show")),
         [&](ExportOptions const& o) { EXPECT_EQ(o.path, folder + QStringLiteral("/Show.VZPRO")); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectExport dialog(c.given);
        // Has to come before the edit, since one of the edits replaces this text. Comparing as
        // std::string makes a failure print readable text.
        EXPECT_EQ(targetOf(dialog)->text().toStdString(), c.shownTarget.toStdString());
        if (c.edit)
            c.edit(dialog);
        c.check(dialog.options());
    }
}

// Follows one dialog through the start of the animation, several progress values and its end, and
// then through its two buttons. The later steps depend on the earlier ones: the label is found by
// the percentage text that setProgress() left in it, and the buttons are clicked only after the
// animation has ended.
TEST_F(ExportImportDialogs, TheExportDialogShowsProgressAndReportsItsButtons)
{
    ExportOptions templated;
    templated.type = ExportOptions::presetType;
    templated.path = QStringLiteral("/tmp/Interview");
    templated.exportAsTemplate = true;
    ProjectExport dialog(templated);
    dialog.resize(dialog.sizeHint());
    dialog.show();
    QApplication::processEvents();
    QWidget* const preview = dialog.findChildren<ui::controls::LineEdit*>().at(1);
    EXPECT_TRUE(preview->isVisible()) << "the template block shows at once";

    EXPECT_FALSE(dialog.isProgressAnimationRunning());
    dialog.setProgressAnimationState(true);
    struct Step
    {
        double progress;
        char const* shown;
    };
    // The percentage is cut, not rounded, and has no upper limit: 0.999 gives "99%" where rounding
    // would give "100%", and 1.5 gives "150%". The last step goes back to 0.0, so the value may
    // also fall.
    for (Step const step : {Step{0.999, "99%"}, Step{1.0, "100%"}, Step{1.5, "150%"}, Step{0.0, "0%"}}) {
        dialog.setProgress(step.progress);
        ASSERT_NE(percentLabel(dialog), nullptr);
        EXPECT_EQ(percentLabel(dialog)->text().toStdString(), step.shown);
        EXPECT_TRUE(percentLabel(dialog)->isVisible());
    }
    // Progress is back at 0 here, so it is the running animation that disables the choices, not
    // the progress value.
    EXPECT_FALSE(targetOf(dialog)->isEnabled()) << "the choices are disabled while exporting";
    dialog.setProgressAnimationState(false);
    // The label still holds "0%", so it is found although hidden.
    EXPECT_FALSE(percentLabel(dialog)->isVisible());
    EXPECT_TRUE(targetOf(dialog)->isEnabled());

    // The buttons only report; the dialog stays.
    int saves = 0;
    int cancels = 0;
    QObject::connect(&dialog, &ProjectExport::saveClicked, [&] { ++saves; });
    QObject::connect(&dialog, &ProjectExport::cancelClicked, [&] { ++cancels; });
    click(buttonWithText(dialog, QStringLiteral("Save")));
    click(buttonWithText(dialog, QStringLiteral("Cancel")));
    EXPECT_EQ(saves + cancels, 0) << "queued, after the click";
    // Delivers the queued signals. Exactly one of each is expected, so a button that reported
    // twice would fail as well.
    QApplication::processEvents();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ExportImportDialogs, TheWarningsAnswers)
{
    struct Case
    {
        char const* name;
        // Empty stands for the button without a text, which closes the dialog.
        QString button;
        bool tick;
        // Both import answers give 1, so a caller needs selectResult() to tell saving first from
        // importing at once.
        int result;
        int choice;
    };
    Case const cases[] = {
        {"closed with the box ticked", QString(), true, 0, ProjectImportWarning::closed},
        {"save first", QStringLiteral("Save Current Presets"), false, 1, ProjectImportWarning::saveCurrent},
        {"import at once, not again", QStringLiteral("Import New Presets"), true, 1, ProjectImportWarning::importNew},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectImportWarning warning;
        // Before any answer the dialog already reads as closed and unticked, so its state is
        // defined even if nobody clicks.
        EXPECT_EQ(warning.selectResult(), ProjectImportWarning::closed);
        EXPECT_FALSE(warning.dontShowAgain());
        int const result = runModal<ProjectImportWarning>(warning, [&](ProjectImportWarning& w) {
            boxWithText(w, QStringLiteral("Don't show this message again"))->setChecked(c.tick);
            click(c.button.isEmpty() ? textlessButton(w) : buttonWithText(w, c.button));
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(warning.selectResult(), c.choice);
        // The tick is reported whatever the answer: the first case closes the dialog with the box
        // ticked and still expects true.
        EXPECT_EQ(warning.dontShowAgain(), c.tick);
    }
}

// Puts the key into the field that belongs to the kind, and into the name for every kind. Cameras,
// IP cameras and games take the default branch and carry only the name.
MissingSource missing(int id, Kind kind, QString const& key)
{
    MissingSource source;
    source.id = id;
    source.kind = kind;
    source.name = key;
    switch (kind) {
    case Kind::Image:
    case Kind::Movie:
    case Kind::Presentation:
    case Kind::Pdf:
        source.file = key;
        break;
    case Kind::Screen:
        source.monitor = key;
        break;
    case Kind::Application:
        // The key must be a decimal number, such as "77"; toULongLong() gives 0 for any other
        // text.
        source.window = key.toULongLong();
        break;
    case Kind::NDI:
        source.ndiName = key;
        break;
    default:
        break;
    }
    return source;
}

// The rows' titles, in order.
QStringList titles(ReplaceMissingResources& dialog)
{
    QStringList found;
    for (auto* const label : dialog.findChildren<ui::controls::PlainText*>()) {
        QString const text = label->text();
        // Labels with other texts are skipped, so the title of a new kind of row has to be added
        // here or it will be missing from the list. NDI is matched by its beginning because its
        // title goes on with the registered sign.
        if (text == QLatin1String("Webcam") || text == QLatin1String("Image") || text == QLatin1String("Movie") ||
            text == QLatin1String("Desktop") || text == QLatin1String("App Window") ||
            text == QLatin1String("IP Camera") || text.startsWith(QLatin1String("NDI")) ||
            text == QLatin1String("PowerPoint") || text == QLatin1String("PDF"))
            found << text;
    }
    return found;
}

// A row stands for one missing thing, told apart by kind and by an exact, case-sensitive key.
// Three cameras named "Cam" make one row, while "cam" and "Cam" make two, and so do an image and a
// movie that share "/x". Rows follow the order of the sources.
TEST_F(ExportImportDialogs, MissingSourcesShareARowPerMissingThing)
{
    struct Case
    {
        char const* name;
        QList<MissingSource> sources;
        QStringList rows;
    };
    QString const ndi = QStringLiteral("NDI") + ui::common::registeredSign();
    Case const cases[] = {
        {"one camera in three layers",
         {missing(1, Kind::Camera, "Cam"), missing(2, Kind::Camera, "Cam"), missing(3, Kind::Camera, "Cam")},
         {"Webcam"}},
        {"two movies", {missing(1, Kind::Movie, "/a.mp4"), missing(2, Kind::Movie, "/b.mp4")}, {"Movie", "Movie"}},
        {"an image and a movie of one path",
         {missing(1, Kind::Image, "/x"), missing(2, Kind::Movie, "/x")},
         {"Image", "Movie"}},
        {"names differing in case",
         {missing(1, Kind::Camera, "cam"), missing(2, Kind::Camera, "Cam")},
         {"Webcam", "Webcam"}},
        {"every kind with a row",
         {missing(1, Kind::Screen, "Display 1"), missing(2, Kind::Application, "77"),
          missing(3, Kind::IpCamera, "door"), missing(4, Kind::NDI, "HOST (cam)"),
          missing(5, Kind::Presentation, "/s.pptx"), missing(6, Kind::Pdf, "/d.pdf")},
         {"Desktop", "App Window", "IP Camera", ndi, "PowerPoint", "PDF"}},
        {"a kind without a row", {missing(1, Kind::Game, ""), missing(2, Kind::Pdf, "/d.pdf")}, {"PDF"}},
        {"nothing", {}, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ReplaceMissingResources dialog(QStringLiteral("Open Project"), c.sources, ReplacementChoices());
        // Counted apart from the titles, because titles() would pass over a row whose title it
        // does not know.
        EXPECT_EQ(dialog.rowCount(), c.rows.size());
        EXPECT_EQ(titles(dialog).join('|').toStdString(), c.rows.join('|').toStdString());
    }
}

// The rows' own controls, not the parts inside them.
template <class Widget> QList<Widget*> visible(QList<Widget*> const& widgets)
{
    QList<Widget*> shown;
    for (Widget* const widget : widgets) {
        bool inner = false;
        // The walk starts at the parent, so a combo box or line edit does not rule itself out,
        // only one nested in another at any depth.
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            inner = inner || qobject_cast<ui::controls::ComboBox*>(up) || qobject_cast<ui::controls::LineEdit*>(up);
        // isVisible() is false until the dialog is shown, so this is of use only while the dialog
        // is running.
        if (widget->isVisible() && !inner)
            shown << widget;
    }
    return shown;
}

// The five sources make four rows, since 1 and 3 miss the same camera. Three dialogs with the same
// sources and choices cover Apply with nothing chosen, the two ways of giving up, and a mix of
// resolved and unresolved rows.
TEST_F(ExportImportDialogs, ApplyHandsBackEachResolvedRowForAllItsSources)
{
    ReplacementChoices choices;
    choices.cameras = QStringList{QStringLiteral("Studio"), QStringLiteral("Desk")};
    choices.windows = {qMakePair(QStringLiteral("Notes"), std::uint64_t(4242))};
    QString const existing = QDir::home().filePath(QStringLiteral("there.mp4"));
    {
        // The block closes the file before a dialog looks for it. An empty file is enough to clear
        // the row's error.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QList<MissingSource> const sources = {missing(1, Kind::Camera, "Gone"), missing(2, Kind::Movie, "/gone.mp4"),
                                          missing(3, Kind::Camera, "Gone"), missing(4, Kind::Application, "9"),
                                          missing(5, Kind::Pdf, "/gone.pdf")};

    // Unresolved rows give nothing, and Apply still answers 1.
    {
        ReplaceMissingResources dialog(QStringLiteral("Open Project"), sources, choices);
        int const result = runModal<ReplaceMissingResources>(
            dialog, [](ReplaceMissingResources& d) { click(buttonWithText(d, QStringLiteral("Apply"))); });
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(dialog.replacements().isEmpty());
    }
    // Cancel and the close button give 0 and nothing.
    for (bool const cross : {false, true}) {
        ReplaceMissingResources dialog(QStringLiteral("Open Project"), sources, choices);
        int const result = runModal<ReplaceMissingResources>(dialog, [cross](ReplaceMissingResources& d) {
            d.findChildren<ui::controls::ComboBox*>().front()->setCurrentIndex(1);
            click(cross ? textlessButton(d) : buttonWithText(d, QStringLiteral("Cancel")));
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(dialog.replacements().isEmpty());
    }
    // A camera picked, a file typed, a window picked and then the first entry again, the PDF left as it is.
    ReplaceMissingResources dialog(QStringLiteral("Open Project"), sources, choices);
    bool movieErrorCleared = false;
    bool windowErrorBack = false;
    int const result = runModal<ReplaceMissingResources>(dialog, [&](ReplaceMissingResources& d) {
        QList<ui::controls::ComboBox*> const lists = visible(d.findChildren<ui::controls::ComboBox*>());
        // The camera's list and the window's, in row order. A failing ASSERT leaves only this
        // lambda, not the test.
        ASSERT_EQ(lists.size(), 2);
        EXPECT_TRUE(lists[0]->isError());
        // Entry 0 is no camera, so index 2 is the second one offered, "Desk".
        lists[0]->setCurrentIndex(2);
        // The test sends the signal itself after setting the index. The arguments are the new
        // index and the one before it: 2 after 0, then 1 after 0 and 0 after 1 for the window.
        emit lists[0]->activated(2, 0);
        lists[1]->setCurrentIndex(1);
        emit lists[1]->activated(1, 0);
        // Back to the entry that names no window: the row counts as missing again, shows its error
        // and gives no replacement.
        lists[1]->setCurrentIndex(0);
        emit lists[1]->activated(0, 1);
        QList<ui::controls::LineEdit*> const paths = visible(d.findChildren<ui::controls::LineEdit*>());
        ASSERT_EQ(paths.size(), 2);
        EXPECT_TRUE(paths[0]->isError());
        paths[0]->setText(QDir::toNativeSeparators(existing));
        emit paths[0]->textChanged();
        // Lets pending events run before the error marks are read. The marks are kept in variables
        // because the dialog is still open here and Apply comes next.
        QApplication::processEvents();
        movieErrorCleared = !paths[0]->isError();
        windowErrorBack = lists[1]->isError();
        click(buttonWithText(d, QStringLiteral("Apply")));
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(movieErrorCleared);
    EXPECT_TRUE(windowErrorBack);
    QStringList given;
    for (auto const& replacement : dialog.replacements())
        given << QStringLiteral("%1=%2").arg(replacement.sourceId).arg(replacement.value.toString());
    // Grouped by row, not sorted by source: the camera's choice is repeated for 1 and 3 before the
    // movie's 2. Sources 4 and 5 are absent because their rows stayed unresolved.
    EXPECT_EQ(given.join(' ').toStdString(), ("1=Desk 3=Desk 2=" + existing).toStdString());
}

// Five rows: three show, the rest scroll.
TEST_F(ExportImportDialogs, AtMostThreeRowsShowBeforeTheListScrolls)
{
    QList<MissingSource> sources;
    // Each path is different, so no two sources share a row.
    for (int k = 0; k < 5; ++k)
        sources << missing(k + 1, Kind::Image, QStringLiteral("/gone/%1.png").arg(k));
    ReplaceMissingResources dialog(QStringLiteral("Open Project"), sources, ReplacementChoices());
    EXPECT_EQ(dialog.rowCount(), 5);
    auto* const scroll = dialog.findChild<ui::containers::scrolling::ScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Comes to 230. The limit is a maximum height, so it can be checked without showing the
    // dialog.
    EXPECT_EQ(scroll->maximumHeight(), 3 * 76 + 2 * 1);
}

} // namespace export_import_dialogs_test
