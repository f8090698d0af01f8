#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/microphone.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/media/microphones/mac/microphone.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/properties/properties_fixture.h"
#include "ui/main/properties_view.h"
#include "ui/main/properties_widget_presenter.h"

#include <QGuiApplication>
#include <QStringList>

#include <vector>

VZ_TEST_MAIN(properties_engine)
{
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace presenter_test {

using core::video::IObjectItem;
using core::video::layer::IToolSelection;
using core::video::mouse::Mode;
using ui::main::PropertiesWidgetPresenter;

// Notes every call of the presenter with what it was handed, and the mouse mode the engine had at that moment.
class RecordingView : public ui::main::IPropertiesView
{
public:
    struct Call
    {
        QString name;
        core::facade::Facades* core = nullptr;
        // The object's ID, for an object's panel.
        int objectId = 0;
        // The microphone's ID, for the microphone's panel.
        QString microphoneId;
        Mode mouseMode = Mode::Normal;
    };

    explicit RecordingView(properties_fixture::EngineSelection* engine) : engine(engine) {}

    void initialize(core::facade::Facades* core) override { note("initialize", core); }
    void selectedPaint(core::facade::Facades* core, int objectId) override { note("paint", core, objectId); }
    void selectedText(core::facade::Facades* core, int objectId) override { note("text", core, objectId); }
    void selectedTime(core::facade::Facades* core, int objectId) override { note("time", core, objectId); }
    void selectedEffects(core::facade::Facades* core, int objectId) override { note("effects", core, objectId); }
    void selectedLowerThird(core::facade::Facades* core, int objectId) override { note("lowerThird", core, objectId); }
    void selectedMicrophone(core::facade::Facades* core, QString const& microphoneId) override
    {
        note("microphone", core, 0, microphoneId);
    }
    void selectedAudioPlayer(core::facade::Facades* core) override { note("audioPlayer", core); }
    void selectedVirtualBackground(core::facade::Facades* core) override { note("virtualBackground", core); }
    void selectedLayer(core::facade::Facades* core) override { note("layer", core); }
    void selectedNothing() override { note("nothing", nullptr); }

    QStringList names() const
    {
        QStringList list;
        for (Call const& call : calls)
            list << call.name;
        return list;
    }

    std::vector<Call> calls;

private:
    void note(char const* name, core::facade::Facades* core, int objectId = 0, QString const& microphoneId = {})
    {
        Mode const mode = engine->mouse() ? engine->mouse()->mouseMode() : Mode::Normal;
        calls.push_back({QString::fromLatin1(name), core, objectId, microphoneId, mode});
    }

    properties_fixture::EngineSelection* const engine;
};

class PropertiesPresenter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<properties_fixture::EngineSelection>();
        ASSERT_NE(engine->box, nullptr);
        ASSERT_NE(engine->tools(), nullptr);
        ASSERT_NE(engine->mouse(), nullptr);
        view = std::make_unique<RecordingView>(engine.get());
    }

    void TearDown() override
    {
        presenter.reset();
        view.reset();
        engine.reset();
    }

    void makePresenter()
    {
        presenter = std::make_unique<PropertiesWidgetPresenter>(view.get(), engine->core());
        view->calls.clear();
    }

    QSharedPointer<core::video::layer::ILayer> layer() const { return engine->box->layers().first(); }

    std::unique_ptr<properties_fixture::EngineSelection> engine;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<PropertiesWidgetPresenter> presenter;
};

TEST_F(PropertiesPresenter, InitialisesTheViewThenShowsThePanelOfTheSelectionThereIs)
{
    engine->controller()->selectLayer(layer());
    presenter = std::make_unique<PropertiesWidgetPresenter>(view.get(), engine->core());
    EXPECT_EQ(view->names(), (QStringList{"initialize", "layer"}));
    EXPECT_EQ(view->calls.front().core, engine->core());

    // An object selected before the presenter is made opens its panel at once.
    view->calls.clear();
    presenter.reset();
    auto const text = engine->addObject(IObjectItem::Type::Text);
    engine->controller()->selectObject(text);
    presenter = std::make_unique<PropertiesWidgetPresenter>(view.get(), engine->core());
    EXPECT_EQ(view->names(), (QStringList{"initialize", "text"}));
}

// Each kind of overlay object opens its own panel, handed the facades and an ID that names that very object: hiding
// by the ID hides it and no other.
TEST_F(PropertiesPresenter, EachObjectKindOpensItsPanelWithItsId)
{
    makePresenter();
    struct Case
    {
        IObjectItem::Type type;
        char const* call;
    };
    std::vector<Case> const cases = {
        {IObjectItem::Type::Text, "text"},           {IObjectItem::Type::Time, "time"},
        {IObjectItem::Type::EffectStack, "effects"}, {IObjectItem::Type::Draw, "paint"},
        {IObjectItem::Type::Title, "lowerThird"},
    };
    QList<int> seen;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.call);
        auto const object = engine->addObject(c.type);
        ASSERT_TRUE(object);

        view->calls.clear();
        engine->controller()->selectObject(object);
        ASSERT_EQ(view->names(), QStringList{c.call});
        EXPECT_EQ(view->calls[0].core, engine->core());
        int const id = view->calls[0].objectId;
        EXPECT_GT(id, 0);
        EXPECT_FALSE(seen.contains(id)) << "each object has an ID of its own";
        seen << id;
        if (object->canChangeVisibility()) {
            bool const before = object->isVisible();
            ASSERT_TRUE(engine->core()->objects().setObjectVisible(id, !before));
            EXPECT_EQ(object->isVisible(), !before);
            ASSERT_TRUE(engine->core()->objects().setObjectVisible(id, before));
        }
    }
}

// A click on the live view selects the object it is on again; its panel must not be built anew each time. After
// another selection in between it is.
TEST_F(PropertiesPresenter, TheSameObjectSelectedAgainKeepsItsPanelUntilSomethingElseWasShown)
{
    makePresenter();
    auto const text = engine->addObject(IObjectItem::Type::Text);
    auto const clock = engine->addObject(IObjectItem::Type::Time);

    engine->controller()->selectObject(text);
    engine->controller()->selectObject(text);
    // The controller emits for the same object only through a selection that changes something: the presenter
    // is asked again by hand, as another watcher of the selection would make it.
    emit engine->controller()->selectionChanged();
    EXPECT_EQ(view->names(), QStringList{"text"});

    engine->controller()->selectLayer(layer());
    engine->controller()->selectObject(text);
    EXPECT_EQ(view->names(), (QStringList{"text", "layer", "text"}));

    // From one object straight to another and back: each is a new panel.
    view->calls.clear();
    engine->controller()->selectObject(clock);
    engine->controller()->selectObject(text);
    EXPECT_EQ(view->names(), (QStringList{"time", "text"}));
}

// Placing a text or a change of the layer's tool puts the object's panel away; the object selected again (by a
// click on it, which reports the same selection once more) gets it back.
TEST_F(PropertiesPresenter, AnObjectWhosePanelWasPutAwayGetsItBackWhenSelectedAgain)
{
    makePresenter();
    auto const text = engine->addObject(IObjectItem::Type::Text);
    for (bool const byTextPlacing : {true, false}) {
        SCOPED_TRACE(byTextPlacing ? "placing a text" : "the background tool");
        engine->controller()->selectObject(text);
        view->calls.clear();
        if (byTextPlacing) {
            engine->mouse()->setMouseMode(Mode::PlacingText);
            engine->mouse()->setMouseMode(Mode::Normal);
        } else {
            presenter->showVirtualBackgroundSettings();
        }
        ASSERT_FALSE(view->calls.empty());
        EXPECT_NE(view->calls.back().name, QStringLiteral("text"));
        ASSERT_EQ(engine->controller()->selectedObject(), text);
        emit engine->controller()->selectionChanged();
        EXPECT_EQ(view->calls.back().name, QStringLiteral("text")) << view->names().join(',').toStdString();
        engine->controller()->selectLayer(layer());
    }
}

TEST_F(PropertiesPresenter, AudioSourcesOpenTheMicrophoneOrPlaylistPanelAndOtherSourcesNothing)
{
    makePresenter();
    auto const microphone = QSharedPointer<core::audio::microphone::Microphone>::create(
        std::make_shared<core::media::microphones::Microphone>(QStringLiteral("Desk"), QStringLiteral("Desk")));
    QSharedPointer<core::audio::player::IPlayer> const player = engine->core()->engine()->audioCore()->player();
    ASSERT_TRUE(player);

    engine->controller()->selectAudioSource(microphone);
    engine->controller()->selectAudioSource(player);
    ASSERT_EQ(view->names(), (QStringList{"microphone", "audioPlayer"}));
    EXPECT_EQ(view->calls[0].microphoneId, QStringLiteral("Desk")) << "the name the mix knows it by";

    // A video layer is an audio source too, of a kind without a panel: the panel shown stays.
    view->calls.clear();
    engine->controller()->selectAudioSource(layer());
    EXPECT_TRUE(view->calls.empty()) << view->names().join(',').toStdString();

    // After an audio source, the same object as before gets its panel again.
    auto const text = engine->addObject(IObjectItem::Type::Text);
    engine->controller()->selectObject(text);
    engine->controller()->selectAudioSource(player);
    engine->controller()->selectObject(text);
    EXPECT_EQ(view->names(), (QStringList{"text", "audioPlayer", "text"}));
}

TEST_F(PropertiesPresenter, TheLayerToolDecidesBetweenLayerSettingsAndVirtualBackground)
{
    engine->controller()->selectLayer(layer());
    makePresenter();

    presenter->showVirtualBackgroundSettings();
    EXPECT_EQ(engine->tools()->selectedTool(), IToolSelection::BackgroundTool);
    engine->tools()->selectTool(IToolSelection::LayerSettings);
    EXPECT_EQ(view->names(), (QStringList{"virtualBackground", "layer"}));

    // The engine puts the layer's settings back on every new selection: the background panel goes with it.
    view->calls.clear();
    engine->tools()->selectTool(IToolSelection::BackgroundTool);
    engine->controller()->selectLayer(layer());
    ASSERT_GE(view->calls.size(), 2u);
    EXPECT_EQ(view->calls.front().name, QStringLiteral("virtualBackground"));
    EXPECT_EQ(view->calls.back().name, QStringLiteral("layer"));
    EXPECT_EQ(engine->tools()->selectedTool(), IToolSelection::LayerSettings);
}

// Placing a text is done on the picture: the panel goes and the layer goes back to its settings. The background
// tool asked for while a text is being placed ends the placing first.
TEST_F(PropertiesPresenter, PlacingATextClosesThePanelAndTheBackgroundToolEndsThePlacing)
{
    engine->controller()->selectLayer(layer());
    makePresenter();
    engine->tools()->selectTool(IToolSelection::BackgroundTool);
    view->calls.clear();

    engine->mouse()->setMouseMode(Mode::PlacingText);
    EXPECT_EQ(engine->tools()->selectedTool(), IToolSelection::LayerSettings);
    ASSERT_GE(view->calls.size(), 1u);
    EXPECT_EQ(view->calls.front().name, QStringLiteral("nothing"));
    EXPECT_EQ(view->names().mid(1), QStringList{"layer"}) << "the tool's change reports the layer once more";

    view->calls.clear();
    ASSERT_EQ(engine->mouse()->mouseMode(), Mode::PlacingText);
    engine->tools()->selectTool(IToolSelection::BackgroundTool);
    EXPECT_EQ(engine->mouse()->mouseMode(), Mode::Normal);
    ASSERT_EQ(view->names(), QStringList{"virtualBackground"});
    EXPECT_EQ(view->calls[0].mouseMode, Mode::Normal) << "the placing ends before the panel opens";

    // Other modes change nothing; a mode other than placing a text is left alone by the background tool.
    view->calls.clear();
    engine->mouse()->setMouseMode(Mode::Drawing);
    EXPECT_TRUE(view->calls.empty());
    engine->tools()->selectTool(IToolSelection::LayerSettings);
    engine->tools()->selectTool(IToolSelection::BackgroundTool);
    EXPECT_EQ(engine->mouse()->mouseMode(), Mode::Drawing);
    EXPECT_EQ(view->names(), (QStringList{"layer", "virtualBackground"}));
}

TEST_F(PropertiesPresenter, TheViewsRequestsShowTheObjectAndGoBackToTheLayer)
{
    engine->controller()->selectLayer(layer());
    makePresenter();
    auto const text = engine->addObject(IObjectItem::Type::Text);
    engine->controller()->selectObject(text);
    engine->tools()->selectTool(IToolSelection::BackgroundTool);
    view->calls.clear();

    text->setVisible(false);
    ASSERT_FALSE(text->isVisible());
    presenter->enableSelectedObject(true);
    EXPECT_TRUE(text->isVisible());
    presenter->enableSelectedObject(false);
    EXPECT_FALSE(text->isVisible());

    presenter->selectActiveLayer();
    EXPECT_EQ(engine->controller()->selectedObject(), nullptr);
    EXPECT_EQ(engine->controller()->selectedLayer(), layer());
    EXPECT_EQ(engine->tools()->selectedTool(), IToolSelection::LayerSettings);
    ASSERT_FALSE(view->calls.empty());
    EXPECT_EQ(view->calls.back().name, QStringLiteral("layer")) << view->names().join(',').toStdString();

    // Without a selected object there is nothing to show or hide.
    presenter->enableSelectedObject(false);
    EXPECT_FALSE(text->isVisible());
}

} // namespace presenter_test
