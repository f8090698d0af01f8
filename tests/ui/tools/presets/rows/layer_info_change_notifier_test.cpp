/*
 * Checks how a layer info notifier turns the state of a layer into two texts, a short name and a
 * source name, and when it announces that they changed. The tests build layers through the rows
 * fixture, give their players sources, point the notifier at a layer with setLayer and compare the
 * texts or count signals. Changing the layer is expected to announce before the call returns,
 * while renames, source switches and language events arrive on a later turn of the event loop.
 * Counts of those later signals therefore mean something only after settle().
 */
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/tools/presets/rows/rows_fixture.h"
#include "ui/tools/presets/layer_info_change_notifier.h"

#include <QFile>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace rows_test {

using ui::tools::presets::LayerInfoChangeNotifier;

class NotifierTest : public RowsTest
{
protected:
    // The layers it holds go before the engine does.
    void TearDown() override
    {
        // From here on the notifier reference dangles, so nothing later in the teardown may use
        // it.
        held.reset();
        RowsTest::TearDown();
    }

    // Held by pointer so that TearDown can destroy it while the fixture object still lives. It
    // must stay declared above the reference, since members are initialised in order of
    // declaration.
    std::unique_ptr<LayerInfoChangeNotifier> held = std::make_unique<LayerInfoChangeNotifier>();
    LayerInfoChangeNotifier& notifier = *held;
};

TEST_F(NotifierTest, WithoutALayerBothTextsSayEmptyLayer)
{
    EXPECT_EQ(notifier.name(), QStringLiteral("Empty layer"));
    EXPECT_EQ(notifier.sourceName(), QStringLiteral("Empty layer"));
    EXPECT_EQ(notifier.layerId(), 0);
}

TEST_F(NotifierTest, FileSourcesAreCutToTheFileNameOnlyWhileTheFileExists)
{
    QString const image = writeImage("still picture.png");
    // Descriptors named by their full path, as file sources may be.
    auto const named = [](QSharedPointer<info::Info> const& source, QString const& path) {
        // Renames the very descriptor it was given and hands back the same pointer, so the case's
        // source already carries the full path as its name.
        source->setName(path);
        return source;
    };
    QString const gone = file("gone.png");
    QString const folderPath = QString::fromStdString(folder.path().string());
    struct Case
    {
        QString name;
        QSharedPointer<info::Info> source;
        QString shortName;
    };
    // Only the first case is shortened. The folder exists too, yet keeps its full path because it
    // is not a file, and the camera's name is no path at all.
    Case const cases[] = {
        {QStringLiteral("existing file"), named(make<info::ImageInfo>(image), image),
         QStringLiteral("still picture.png")},
        {QStringLiteral("gone file"), named(make<info::ImageInfo>(gone), gone), gone},
        {QStringLiteral("folder"), named(make<info::ImageInfo>(folderPath), folderPath), folderPath},
        {QStringLiteral("camera"), make<info::CameraInfo>(QStringLiteral("Synthetic Camera")),
         QStringLiteral("Synthetic Camera")},
    };
    for (Case const& c : cases) {
        auto const layer = newLayer();
        ASSERT_TRUE(layer);
        auto* const player = layer->player();
        player->playlist()->pushSource(c.source);
        // The layer is new, so the identifier at the back belongs to the one source just pushed.
        player->activateItem(player->playlist()->orderedIdentifiers().back());
        notifier.setLayer(&layers(), layerId(layer));
        EXPECT_EQ(notifier.name().toStdString(), c.shortName.toStdString()) << c.name.toStdString();
        EXPECT_EQ(notifier.sourceName().toStdString(), c.source->name().toStdString()) << c.name.toStdString();
    }
}

TEST_F(NotifierTest, APlaylistLayerSaysPlaylistWhateverPlays)
{
    auto const layer = newLayer();
    ASSERT_TRUE(layer);
    show(*layer->player(), make<info::ImageInfo>(writeImage("a.png")));
    layer->setAsPlaylist(true);
    notifier.setLayer(&layers(), layerId(layer));
    EXPECT_EQ(notifier.name(), QStringLiteral("Playlist"));
    EXPECT_EQ(notifier.sourceName(), QStringLiteral("Playlist"));
}

TEST_F(NotifierTest, AnActivatedItemThePlaylistDoesNotHoldGivesNoSource)
{
    auto const layer = newLayer();
    ASSERT_TRUE(layer);
    pushColours(*layer->player(), 2);
    // Two sources are held but none is activated: -1 matches no item, so the notifier has to treat
    // a filled playlist like an empty layer.
    ASSERT_EQ(layer->player()->activatedItem(), -1);
    notifier.setLayer(&layers(), layerId(layer));
    EXPECT_EQ(notifier.name(), QStringLiteral("Empty layer"));
}

TEST_F(NotifierTest, SetLayerAnnouncesOnceAndFollowsOnlyTheNewLayer)
{
    auto const first = newLayer();
    auto const second = newLayer();
    ASSERT_TRUE(first && second);
    show(*first->player(), make<info::BlankInfo>(QColor(Qt::red)));
    show(*second->player(), make<info::BlankInfo>(QColor(Qt::blue)));

    QSignalSpy names(&notifier, &LayerInfoChangeNotifier::nameChanged);
    QSignalSpy sources(&notifier, &LayerInfoChangeNotifier::sourceChanged);
    // Two separate spies can't tell which signal came first; one shared list can.
    std::vector<char> order;
    QObject::connect(&notifier, &LayerInfoChangeNotifier::nameChanged, [&] { order.push_back('n'); });
    QObject::connect(&notifier, &LayerInfoChangeNotifier::sourceChanged, [&] { order.push_back('s'); });

    notifier.setLayer(&layers(), layerId(first));
    EXPECT_EQ(order, (std::vector<char>{'n', 's'})) << "both before setLayer returns, the name first";
    // Setting the same layer again must add nothing, so both counts stay at 1 even after queued
    // calls have run.
    notifier.setLayer(&layers(), layerId(first));
    settle();
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(sources.count(), 1);

    notifier.setLayer(&layers(), layerId(second));
    EXPECT_EQ(notifier.layerId(), layerId(second));
    EXPECT_EQ(names.count(), 2);
    EXPECT_EQ(sources.count(), 2);

    // The first layer's player switching source no longer reaches the notifier.
    show(*first->player(), make<info::BlankInfo>(QColor(Qt::green)));
    // Without this turn the count would still be 2 even if the notifier were listening to the
    // first layer.
    settle();
    EXPECT_EQ(sources.count(), 2);
    // The second's does, a turn of the event loop later, with the new descriptor.
    auto const next = make<info::BlankInfo>(QColor(Qt::yellow));
    show(*second->player(), next);
    settle();
    // A lower bound, as one switch may announce the source more than once.
    EXPECT_GE(sources.count(), 3);
    EXPECT_EQ(notifier.sourceName(), next->name());

    // A null layer after a real one clears the descriptor and announces both.
    names.clear();
    sources.clear();
    notifier.setLayer(&layers(), 0);
    EXPECT_EQ(notifier.layerId(), 0);
    // Counted without settling first, so clearing the layer has to announce synchronously too.
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(sources.count(), 1);
    EXPECT_EQ(notifier.name(), QStringLiteral("Empty layer"));
}

TEST_F(NotifierTest, ARenameAndALanguageSwitchEachGiveOneNameChangeOnTheNextTurn)
{
    auto const layer = newLayer();
    ASSERT_TRUE(layer);
    auto const source = make<info::CameraInfo>(QStringLiteral("Front"));
    layer->player()->playlist()->pushSource(source);
    layer->player()->activateItem(layer->player()->playlist()->orderedIdentifiers().back());
    notifier.setLayer(&layers(), layerId(layer));
    // Lets anything queued by setLayer run before the spy exists, so that only the rename is
    // counted.
    settle();

    QSignalSpy names(&notifier, &LayerInfoChangeNotifier::nameChanged);
    source->setName(QStringLiteral("Back"));
    EXPECT_EQ(names.count(), 0) << "queued, never inside the rename";
    settle();
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(notifier.name(), QStringLiteral("Back"));

    // Qt sends the change from inside the call that installs a translator.
    names.clear();
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack and be
    // sent again below.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(names.count(), 0);
    settle();
    EXPECT_EQ(names.count(), 1);

    // Even without a layer; a notifier gone before the turn says nothing.
    LayerInfoChangeNotifier idle;
    QSignalSpy idleNames(&idle, &LayerInfoChangeNotifier::nameChanged);
    auto gone = std::make_unique<LayerInfoChangeNotifier>();
    QSignalSpy goneNames(gone.get(), &LayerInfoChangeNotifier::nameChanged);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    // Destroyed between the event and the turn that would announce it; the spy outlives its object
    // and keeps its count of 0.
    gone.reset();
    settle();
    EXPECT_EQ(idleNames.count(), 1);
    EXPECT_EQ(goneNames.count(), 0);
    // One from the first event after the clear and one from the second.
    EXPECT_EQ(names.count(), 2);

    // Posted, as the program announces a loaded language: one name change per announcement.
    test_support::changeLanguage();
    settle();
    EXPECT_EQ(idleNames.count(), 2);
}

} // namespace rows_test
