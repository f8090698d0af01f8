// The layers' facade for the overlay controls of documents and presentations, over a real engine root: the view of a
// PDF a layer shows (zoom, turn, scrolling, the layer's share of the frame) and the presentation a layer shows (its
// state, slides and slide show, converted by a stand-in office program that makes a PDF of the test's own).

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/presentation/presentation_control.h"
#include "libcore/video/presentation/presentation_explorer.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/source.h"
#include "platform/presentation/slide_conversion.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/player_source.h"
#include "tests/support/presentation_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::facade::Layers;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
namespace info = core::video::source::info;

// The live scene with one layer over the whole frame, and the facades over the root.
class LayersDocuments : public ::testing::Test
{
public:
    void SetUp() override
    {
        collection = root.video()->boxCollection();
        scene = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(scene, nullptr);
        scene->setPipMode(core::video::pip::FreePip);
        if (scene->layerCount() == 0)
            scene->createLayer();
        while (scene->layerCount() > 1)
            scene->removeLayer(scene->layers().back());
        layer = scene->layers().front();
        layer->setLock(false);
        layer->setLayerTransform(core::video::LayerTransform());
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        id = layers().order(scene->id()).value(0);
        ASSERT_GT(id, 0);
    }

    void TearDown() override { qunsetenv(platform::presentation::kConverterProgramVariable); }

    Layers& layers() { return facades.layers(); }
    QString file(char const* name) const { return QString::fromStdString((folder.path() / name).string()); }

    bool show(QSharedPointer<info::Info> const& item)
    {
        core::video::player::Player* const player = layer->player();
        return test_support::showSource(
            *player, item, [&] { return player->currentSource() && player->currentSource()->info() == item; }, 20);
    }

    // A PDF of that many coloured A4 pages on the layer.
    bool showPdf(int pages)
    {
        std::vector<QColor> colours;
        for (int page = 0; page < pages; ++page)
            colours.push_back(QColor::fromHsv(page * 30 % 360, 200, 220));
        QString const path = file("pages.pdf");
        return test_support::writeColourPagesPdf(path, colours, test_support::a4PortraitPoints) &&
               show(QSharedPointer<info::PdfInfo>::create(path));
    }

    // The office program the conversions run from now on: it waits until the test makes the file "go", then hands
    // back a PDF of `slides` pages; a presentation whose name holds "bad" fails at once.
    void useHeldConverter(int slides)
    {
        QString const pdf = file("slides.pdf");
        ASSERT_TRUE(test_support::writeTestPdf(pdf, std::vector<QSizeF>(slides, test_support::a4LandscapePoints)));
        QString const body = QStringLiteral("case \"$document\" in *bad*) exit 1;; esac\n"
                                            "while [ ! -e '%1' ]; do sleep 0.05; done\n"
                                            "cp '%2' \"$out/made.pdf\"\n")
                                 .arg(file("go"), pdf);
        QString const script =
            test_support::writeConverterScript(QString::fromStdString(folder.str()), QStringLiteral("office"), body);
        ASSERT_FALSE(script.isEmpty());
        qputenv(platform::presentation::kConverterProgramVariable, QFile::encodeName(script));
    }

    void letConversionEnd()
    {
        QFile go(file("go"));
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    }

    // A presentation file on the layer (the stand-in converter never reads it).
    void showPresentation(char const* name)
    {
        QString const path = file(name);
        QFile deck(path);
        ASSERT_TRUE(deck.open(QIODevice::WriteOnly));
        deck.close();
        core::video::player::Player* const player = layer->player();
        player->playlist()->clear();
        player->playlist()->pushSource(QSharedPointer<info::PresentationInfo>::create(path));
        player->activateItem(player->playlist()->orderedIdentifiers().back());
        player->play();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return layers().presentationView(id).has_value(); }))
            << "the explorer holds the presentation";
    }

    std::shared_ptr<core::video::presentation::PresentationControl> engineControl(char const* name)
    {
        return root.video()->presentationExplorer()->presentation(file(name));
    }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    test_support::TempFolder folder;
    core::video::box::ICollection* collection = nullptr;
    core::video::box::IBox* scene = nullptr;
    LayerPtr layer;
    int id = 0;
};

// Layers that show no document that opened answer nothing and refuse every command on one.
struct NoDocument
{
    char const* name;
    // Puts the case's source on the layer; false when that failed.
    std::function<bool(LayersDocuments&)> place;
};

class LayersNoDocument : public LayersDocuments, public ::testing::WithParamInterface<NoDocument>
{
};

TEST_P(LayersNoDocument, AnswersNothingAndRefusesEveryCommand)
{
    ASSERT_TRUE(GetParam().place(*this));
    EXPECT_FALSE(layers().documentView(id).has_value());
    EXPECT_FALSE(layers().setDocumentScale(id, 2.0, QPointF(0.5, 0.5)));
    EXPECT_FALSE(layers().setDocumentRotation(id, 1));
    EXPECT_FALSE(layers().scrollDocument(id, QPoint(0, -100)));
    EXPECT_FALSE(layers().fitDocumentToLayer(id));
    EXPECT_FALSE(layers().presentationView(id).has_value());
    EXPECT_FALSE(layers().startSlideshow(id));
    EXPECT_FALSE(layers().stopSlideshow(id));
}

NoDocument const kNoDocuments[] = {
    {"Colour", [](LayersDocuments& t) { return t.show(QSharedPointer<info::BlankInfo>::create(QColor(Qt::red))); }},
    {"EmptyPlaylist",
     [](LayersDocuments& t) {
         t.layer->player()->playlist()->clear();
         return true;
     }},
    {"DamagedPdf",
     [](LayersDocuments& t) {
         QFile damaged(t.file("damaged.pdf"));
         if (!damaged.open(QIODevice::WriteOnly))
             return false;
         damaged.write("%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\ntrailer << /Root 1 0 R");
         damaged.close();
         return t.show(QSharedPointer<info::PdfInfo>::create(t.file("damaged.pdf")));
     }},
    {"PasswordPdf",
     [](LayersDocuments& t) {
         return test_support::writeTestPdf(t.file("open.pdf"), {test_support::a4PortraitPoints}) &&
                test_support::writeLockedCopy(t.file("open.pdf"), t.file("locked.pdf")) &&
                t.show(QSharedPointer<info::PdfInfo>::create(t.file("locked.pdf")));
     }},
    {"LayerGone",
     [](LayersDocuments& t) {
         if (!t.showPdf(2))
             return false;
         int const gone = t.id;
         // A scene keeps one layer at least: another stays.
         t.layers().addLayer(t.scene->id());
         t.layer.reset();
         return t.layers().removeLayer(gone) &&
                test_support::eventuallyRunningEvents([&] { return !t.layers().layer(gone); });
     }},
    {"UnknownLayer",
     [](LayersDocuments& t) {
         t.id = 1000000;
         return t.showPdf(2);
     }},
};

INSTANTIATE_TEST_SUITE_P(Sources, LayersNoDocument, ::testing::ValuesIn(kNoDocuments),
                         [](auto const& info) { return std::string(info.param.name); });

// The zoom is kept in the document's range, the turn takes quarter turns 0 to 3 only, scrolling moves the view, and
// each change of the view is reported for that layer.
TEST_F(LayersDocuments, ZoomTurnAndScrollReachTheDocument)
{
    ASSERT_TRUE(showPdf(12));
    auto view = layers().documentView(id);
    ASSERT_TRUE(view);
    EXPECT_GT(view->documentHeight, view->viewRect.height() * 10) << "twelve pages, one frame high";
    EXPECT_LT(view->minScale, view->maxScale);

    QSignalSpy changes(&layers(), &Layers::documentViewChanged);
    ASSERT_TRUE(layers().setDocumentScale(id, view->maxScale * 3, QPointF(0.5, 0.5)));
    EXPECT_DOUBLE_EQ(layers().documentView(id)->scale, view->maxScale) << "kept inside the range";
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().at(0).toInt(), id);
    ASSERT_TRUE(layers().setDocumentScale(id, 0.0, QPointF(0.5, 0.5)));
    EXPECT_DOUBLE_EQ(layers().documentView(id)->scale, view->minScale);

    struct Turn
    {
        int asked;
        int reached;
    };
    for (Turn const turn : {Turn{1, 1}, Turn{3, 3}, Turn{5, 0}, Turn{2, 2}, Turn{-1, 0}}) {
        SCOPED_TRACE(turn.asked);
        ASSERT_TRUE(layers().setDocumentRotation(id, turn.asked));
        EXPECT_EQ(layers().documentView(id)->rotation, turn.reached);
    }

    int const top = layers().documentView(id)->viewRect.top();
    changes.clear();
    ASSERT_TRUE(layers().scrollDocument(id, QPoint(0, -300)));
    EXPECT_EQ(layers().documentView(id)->viewRect.top(), top + 300) << "the content up, the view down";
    EXPECT_FALSE(changes.isEmpty());
    ASSERT_TRUE(layers().scrollDocument(id, QPoint(0, 1000000)));
    EXPECT_EQ(layers().documentView(id)->viewRect.top(), 0) << "kept inside the document";
}

// The view takes the layer's share of the frame once asked: a layer half as high shows a view half as high.
TEST_F(LayersDocuments, TheViewTakesTheLayersShareOfTheFrame)
{
    ASSERT_TRUE(showPdf(3));
    int const full = layers().documentView(id)->viewRect.height();
    layer->setGeometryIfAllowed(QRectF(0, 0.5, 1, 0.5));
    EXPECT_EQ(layers().documentView(id)->viewRect.height(), full) << "not before it is asked";
    ASSERT_TRUE(layers().fitDocumentToLayer(id));
    EXPECT_EQ(layers().documentView(id)->viewRect.height(), full / 2);
}

// A presentation answers its state while converting and after, with its slides once made; the slide show steps
// through them on its own until stopped; each report names the layer.
TEST_F(LayersDocuments, APresentationsStateSlidesAndSlideShow)
{
    useHeldConverter(3);
    QSignalSpy states(&layers(), &Layers::presentationStateChanged);
    QSignalSpy slides(&layers(), &Layers::currentSlideChanged);
    showPresentation("talk.odp");
    EXPECT_EQ(layers().presentationView(id)->state, 0) << "converting";
    EXPECT_EQ(layers().presentationView(id)->slideCount, 0);

    letConversionEnd();
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return !states.isEmpty() && states.last().at(1).toInt() == 1; }, 30000));
    EXPECT_EQ(states.last().at(0).toInt(), id);
    Layers::PresentationView const made = *layers().presentationView(id);
    EXPECT_EQ(made.state, 1);
    EXPECT_EQ(made.slideCount, 3);
    EXPECT_EQ(made.currentSlide, 0);

    ASSERT_TRUE(layers().nextSlide(id));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !slides.isEmpty(); }));
    EXPECT_EQ(slides.last().at(0).toInt(), id);
    EXPECT_EQ(slides.last().at(1).toInt(), 1);

    engineControl("talk.odp")->setSlideshowSpeed(50);
    slides.clear();
    ASSERT_TRUE(layers().startSlideshow(id));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return slides.size() >= 3; }));
    EXPECT_EQ(slides.at(0).at(1).toInt(), 2);
    EXPECT_EQ(slides.at(1).at(1).toInt(), 0) << "round from the last slide";
    ASSERT_TRUE(layers().stopSlideshow(id));
    slides.clear();
    QTest::qWait(300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(slides.isEmpty()) << "six steps' time without a step";
}

// A conversion that fails leaves the presentation in state 2, reported for the layer.
TEST_F(LayersDocuments, AFailedConversionIsReported)
{
    useHeldConverter(1);
    QSignalSpy states(&layers(), &Layers::presentationStateChanged);
    showPresentation("bad.odp");
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return !states.isEmpty() && states.last().at(1).toInt() == 2; }, 30000));
    EXPECT_EQ(layers().presentationView(id)->state, 2);
}

} // namespace
