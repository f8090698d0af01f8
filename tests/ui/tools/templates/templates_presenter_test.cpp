// The templates page's presenter over the engine's templates manager, on packages the engine's own preset export
// wrote: groups by folder in code-unit order, the filter and the selection rules, applying into the scene in
// preview (its layers and a frame of it), and damaged, hostile and many packages.

#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/image_info.h"
#include "tests/support/hostile_archives.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/templates/templates_fixture.h"
#include "ui/tools/templates/templates_presenter.h"

#include <QElapsedTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace templates_test {

namespace {

using ui::tools::templates::TemplatesPresenter;

// The presenter is handed a plain pointer to the recording view. The view is a member of the
// fixture and the presenters live in the test bodies, so each presenter is gone before its view
// and before TearDown stops the engine.
class TemplatesPresenterTest : public TemplatesFixture
{
protected:
    // Loads before the look starts and not again afterwards. The tests read the view straight
    // away, so the presenter has to pass on by itself what the look finds. If discover() times
    // out, its assertion leaves only discover(): the test is marked failed, but a presenter is
    // still returned.
    std::unique_ptr<TemplatesPresenter> makePresenter()
    {
        auto made = std::make_unique<TemplatesPresenter>(core(), application.get(), &view);
        made->loadTemplates();
        discover();
        return made;
    }

    RecordingView view;
};

// Capitals before small letters; one group for two folders of one name; a package lying in the templates folder
// itself belongs to the group named after that folder.
TEST_F(TemplatesPresenterTest, GroupsFollowTheFoldersInCodeUnitOrder)
{
    // Seven packages make six groups, as Talk and Deep/Talk share one.
    placeTemplate(stage, QStringLiteral("beta/One.vzbox"));
    placeTemplate(card, QStringLiteral("Zeta/Two.vzbox"));
    placeTemplate(stage, QStringLiteral("alpha/Three.vzbox"));
    placeTemplate(card, QStringLiteral("Alpha/Four.vzbox"));
    placeTemplate(stage, QStringLiteral("Talk/Five.vzbox"));
    placeTemplate(card, QStringLiteral("Deep/Talk/Six.vzbox"));
    placeTemplate(stage, QStringLiteral("Top.vzbox"));

    // Built by hand rather than with makePresenter(), so that the calls made by the constructor
    // alone can be seen.
    TemplatesPresenter early(core(), application.get(), &view);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"filters", "state"})) << "the view is filled at once";
    EXPECT_TRUE(view.filters.isEmpty());
    EXPECT_TRUE(view.groups.isEmpty());
    view.calls.clear();
    early.loadTemplates();
    discover();
    // Loading once more after the look must give the same list, not a doubled one: Talk still has
    // exactly two templates below.
    early.loadTemplates();
    settle();

    // Compared by code unit, A (65), T (84) and Z (90) come before a (97) and b (98). Talk
    // precedes Templates because a is less than e at the second letter.
    QStringList const expected{"Alpha", "Talk", "Templates", "Zeta", "alpha", "beta"};
    EXPECT_EQ(view.filters, expected);
    EXPECT_EQ(namesOf(view.groups), expected);
    TemplatesGroup const talk = view.groups[1];
    ASSERT_EQ(talk.templates.size(), 2);
    // Five comes first both in the order of placing and by file name, so neither of these can be
    // what puts Six ahead.
    EXPECT_EQ(talk.templates[0].path, templatesFolder() + "/Deep/Talk/Six.vzbox") << "discovery order within a group";
    EXPECT_EQ(talk.templates[1].path, templatesFolder() + "/Talk/Five.vzbox");
    // Names are the presets' own, whatever the file is called; every export carries its preview.
    EXPECT_EQ(talk.templates[0].name, "Corner Card");
    EXPECT_EQ(talk.templates[1].name, "Blue Stage");
    for (TemplatesGroup const& group : view.groups)
        for (TemplateInfo const& info : group.templates)
            EXPECT_FALSE(info.preview.isNull()) << info.path.toStdString();
}

// The steps run in order on one presenter, and each starts from the selection and filter the step
// before it left. Moving or dropping a row therefore changes what later rows must expect.
TEST_F(TemplatesPresenterTest, FiltersAndTheSelection)
{
    placeTemplate(stage, QStringLiteral("Studio/Blue Stage.vzbox"));
    placeTemplate(card, QStringLiteral("Talk/Corner Card.vzbox"));
    auto const presenter = makePresenter();
    // Copies, taken while both groups are shown. Later steps hand over a template whose group is
    // filtered out by then, when the view could no longer supply it.
    TemplateInfo const blue = view.at("Studio", 0);
    TemplateInfo const corner = view.at("Talk", 0);

    // An empty list of calls means that the presenter must stay silent; otherwise the calls must
    // match exactly, order included.
    struct Step
    {
        char const* what;
        std::function<void()> act;
        std::vector<std::string> calls;
    };
    // Differs from the shown template in its path alone.
    TemplateInfo const stranger{QStringLiteral("Blue Stage"), QStringLiteral("/elsewhere/Blue Stage.vzbox"),
                                blue.preview};
    // Name and path are equal and the pixels too, but copy() makes a separate pixmap, so only the
    // pixmap's identity tells the two apart.
    TemplateInfo const samePixels{blue.name, blue.path, blue.preview.copy()};
    // With Corner Card selected, the filter Talk keeps it and gives two calls, while Studio hides
    // it and adds the two that clear the selection. The filter studio matches nothing because case
    // counts. The empty name stands for all groups and is recorded as "filter " with nothing after
    // it.
    Step const steps[] = {
        {"a click selects", [&] { presenter->selectTemplate(corner); }, {"select Corner Card", "apply shown"}},
        {"the selected one again: no toggle", [&] { presenter->selectTemplate(corner); }, {}},
        {"a template that is not shown is ignored", [&] { presenter->selectTemplate(stranger); }, {}},
        {"equal pixels in another pixmap are another template", [&] { presenter->selectTemplate(samePixels); }, {}},
        {"a filter that keeps the selection", [&] { presenter->selectFilter("Talk"); }, {"state", "filter Talk"}},
        {"the same filter again", [&] { presenter->selectFilter("Talk"); }, {}},
        {"a template of a hidden group", [&] { presenter->selectTemplate(blue); }, {}},
        {"a filter that hides the selection clears it",
         [&] { presenter->selectFilter("Studio"); },
         {"state", "select none", "apply hidden", "filter Studio"}},
        {"a filter of no group shows none", [&] { presenter->selectFilter("studio"); }, {"state", "filter studio"}},
        {"all groups", [&] { presenter->selectFilter(QString()); }, {"state", "filter "}},
        {"the null template when none is selected", [&] { presenter->selectTemplate(TemplateInfo()); }, {}},
        {"another click", [&] { presenter->selectTemplate(blue); }, {"select Blue Stage", "apply shown"}},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        view.calls.clear();
        step.act();
        EXPECT_EQ(view.calls, step.calls);
    }
    EXPECT_TRUE(view.groups.size() == 2 && view.applyVisible);
}

// Applying replaces the scene in preview with the template's and clears the selection; the scene then shows the
// template's pictures, which the package carries.
TEST_F(TemplatesPresenterTest, ApplyReplacesTheSceneInPreview)
{
    placeTemplate(card, QStringLiteral("Talk/Corner Card.vzbox"));
    // The scene at index 1 goes into the preview and is the one to be replaced; the one at index 0
    // is there to show that nothing else changes.
    sceneAt(0);
    sceneAt(1);
    core::facade::Scenes& scenes = core()->scenes();
    ASSERT_TRUE(scenes.setPreview(collection()->idAtIndex(1)));
    int const other = collection()->idAtIndex(0);
    int const layersBefore = collection()->boxAtIndex(0)->layerCount();
    int const previewId = collection()->idAtIndex(1);
    auto const presenter = makePresenter();

    presenter->applySelectedTemplate();
    EXPECT_EQ(collection()->idAtIndex(1), previewId) << "nothing selected, nothing applied";

    presenter->selectTemplate(view.at("Talk", 0));
    // Drops the calls made by selecting, so that only those made by applying are compared.
    view.calls.clear();
    presenter->applySelectedTemplate();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"select none", "apply hidden"}));
    core::video::box::IBox* const applied = collection()->boxAtIndex(1);
    ASSERT_NE(applied, nullptr);
    EXPECT_NE(applied->id(), previewId) << "the scene was replaced";
    EXPECT_EQ(applied->name(), "Corner Card");
    // The template's two pictures, written out of the package.
    QStringList pictures;
    // Only image sources are collected, as qobject_cast gives null for any other kind. The number
    // of layers is checked apart from the number of pictures for that reason.
    for (auto const& layer : applied->layers()) {
        auto const playlist = layer->player()->playlist();
        for (int const item : playlist->orderedIdentifiers())
            if (auto const* image =
                    qobject_cast<core::video::source::info::ImageInfo const*>(playlist->item(item).data()))
                pictures.append(image->file());
    }
    EXPECT_EQ(applied->layerCount(), 2);
    ASSERT_EQ(pictures.size(), 2);
    // QImage reads the file from disk here, so a path that was set without a readable picture
    // behind it fails.
    for (QString const& picture : pictures)
        EXPECT_FALSE(QImage(picture).isNull()) << picture.toStdString();
    EXPECT_EQ(collection()->idAtIndex(0), other);
    EXPECT_EQ(collection()->boxAtIndex(0)->layerCount(), layersBefore) << "the other scene is left alone";

    // The preview shows the template: its dark backdrop, and its orange-rimmed card in the lower right.
    ASSERT_TRUE(scenes.setPreview(applied->id()));
    QSize const size(384, 216);
    QImage frame;
    // Polled, since a picture may be null or not yet show the card. The frame is captured by
    // reference, so the last one is still at hand after a timeout.
    bool const drawn = test_support::eventuallyRunningEvents(
        [&] {
            frame = scenes.picture(applied->id(), size);
            if (frame.isNull())
                return false;
            // At 384 by 216 this is the pixel (223, 162): 222.72 cut to 222 plus one, and three
            // quarters of 216. The bounds accept a range of orange tones instead of one exact
            // colour.
            QColor const rim = frame.pixelColor(int(size.width() * 0.58) + 1, int(size.height() * 0.75));
            return rim.red() > 180 && rim.green() > 90 && rim.blue() < 140;
        },
        20000);
    // Kept before the assertion, so that a failed run also leaves its last frame to look at.
    if (!frame.isNull())
        test_support::keepPicture(frame, QStringLiteral("templates_applied_preview"));
    ASSERT_TRUE(drawn) << "the preview does not show the template's card";
    // A point near the upper left corner, away from the card. Only the tint is checked, red and
    // blue both above green, not the brightness.
    QColor const backdrop = frame.pixelColor(20, 20);
    EXPECT_GT(backdrop.red(), backdrop.green());
    EXPECT_GT(backdrop.blue(), backdrop.green());
}

// Packages that are no presets are left out with the manager's record; a folder named like a package is looked
// into; a thousand damaged packages neither hang the look nor reach the page.
TEST_F(TemplatesPresenterTest, DamagedHostileAndManyPackagesAreLeftOut)
{
    QByteArray const good = bytesOf(shipped(card));
    // The preset's document changed: its checksum fails. (Damaged pictures are found when the import writes them
    // out, as for any preset.)
    QByteArray damaged = good;
    // The first place where the entry's name stands readable in the package.
    int const document = damaged.indexOf("preset.json");
    ASSERT_GE(document, 0);
    // The name has 11 bytes, so it stays whole and the change begins 29 bytes after it, running
    // for 360 bytes. XOR with a value other than zero alters every byte it meets. The package must
    // reach at least 400 bytes past the start of the name.
    for (int k = document + 40; k < document + 400; ++k)
        damaged[k] = char(damaged[k] ^ 0x5a);
    // writeFile returns the full path, which is what the log records are matched against below.
    QStringList const bad = {
        writeFile(QStringLiteral("Broken/damaged.vzbox"), damaged),
        writeFile(QStringLiteral("Broken/truncated.vzbox"), good.left(good.size() / 2)),
        writeFile(QStringLiteral("Broken/empty.vzbox"), QByteArray()),
        writeFile(QStringLiteral("Broken/notes.vzbox"), QByteArrayLiteral("not a package\n")),
    };
    // Made beside the templates folder, not in it, so that the look meets only the archives copied
    // over by name.
    QString const hostile = core::misc::dataLocation() + QStringLiteral("/hostile");
    QDir().mkpath(hostile);
    test_support::makeHostileArchives(hostile);
    QStringList hostileTemplates;
    for (char const* archive :
         {"bomb.zip", "overlap.zip", "zip64-huge.zip", "many-small.zip", "zip64-too-many.zip", "good.zip"}) {
        QString const target = templatesFolder() + QStringLiteral("/Hostile/") + archive + QStringLiteral(".vzbox");
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(QDir(hostile).filePath(archive), target)) << archive;
        hostileTemplates.append(target);
    }
    QDir(hostile).removeRecursively();
    // The folder's name ends like a package's, and the real package lies inside it.
    QDir().mkpath(templatesFolder() + QStringLiteral("/Odd/Folder.vzbox"));
    placeTemplate(card, QStringLiteral("Odd/Folder.vzbox/Inside.vzbox"));
    // The names run from 0000 to 0999, four digits each.
    for (int k = 0; k < 1000; ++k)
        writeFile(QStringLiteral("Many/%1.vzbox").arg(k, 4, 10, QLatin1Char('0')), damaged);
    placeTemplate(stage, QStringLiteral("Studio/Blue Stage.vzbox"));

    // Declared outside the recording so that the presenter outlives it.
    std::unique_ptr<TemplatesPresenter> presenter;
    QElapsedTimer clock;
    clock.start();
    auto const records = test_support::recordsLoggedBy([&] { presenter = makePresenter(); });
    EXPECT_LT(clock.elapsed(), 30000);

    // Broken, Hostile, Many and Odd are absent: a folder that directly holds no readable template
    // gets no group.
    EXPECT_EQ(view.filters, (QStringList{"Folder.vzbox", "Studio"}));
    ASSERT_EQ(view.groups.size(), 2);
    EXPECT_EQ(view.groups[0].templates.size(), 1);
    EXPECT_EQ(view.groups[1].templates.size(), 1);
    // Counts records whose whole text and level match. Exactly one is wanted per package: none
    // would mean it was dropped silently, two that it was reported twice.
    auto const logged = [&](QString const& path) {
        std::string const wanted = "Failed to obtain information from preset: " + path.toStdString();
        return std::count_if(records.begin(), records.end(), [&](test_support::LogRecord const& record) {
            return record.text == wanted && record.level == "ERROR";
        });
    };
    for (QString const& path : bad + hostileTemplates)
        EXPECT_EQ(logged(path), 1) << path.toStdString();
    // The last of the thousand stands for the others, and shows that the look went through to the
    // end of them.
    EXPECT_EQ(logged(templatesFolder() + "/Many/0999.vzbox"), 1);
    EXPECT_EQ(logged(templatesFolder() + "/Odd/Folder.vzbox"), 0) << "a folder is no package";
}

} // namespace

} // namespace templates_test
