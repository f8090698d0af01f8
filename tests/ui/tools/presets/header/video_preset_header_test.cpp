#include "libcore/misc/storage_location.h"
#include "libcore/video/transition/transition.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/themed_tooltip.h"
#include "tests/ui/language_change.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/presets/header/header_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/dialogs/trans/dialog.h"
#include "ui/main/main_window.h"
#include "ui/tools/presets/types_layer_panel.h"
#include "ui/tools/presets/video_preset_header.h"
#include "tests/support/ui_services.h"

#include <QDataStream>
#include <QPointer>
#include <QWidgetAction>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::controls::IconedButton;
using ui::tools::presets::VideoPresetHeader;
using ui::tools::presets::VideoPresetType;

// The value as the settings store keeps a text: a QVariant written with QDataStream, in hex.
QString storedTextHex(QString const& text)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QVariant(text);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

class PresetHeader : public header_fixture::HeaderTest
{
protected:
    void TearDown() override
    {
        header.reset();
        HeaderTest::TearDown();
    }

    VideoPresetHeader* show(core::video::box::IBox* box, VideoPresetHeader::Config config = {})
    {
        return show(core(), box, config);
    }
    VideoPresetHeader* show(core::facade::Facades* facades, core::video::box::IBox* box,
                            VideoPresetHeader::Config config = {})
    {
        header = std::make_unique<VideoPresetHeader>(facades, box->id(), config, test_support::uiServices());
        header->setGeometry(200, 200, int(ui::helpers::considerDpi(QSize(320, 46)).width()), header->height());
        header->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(header.get()));
        // As the preset does: the stored name goes back into the field when the scene reports it.
        QObject::connect(box, &core::video::box::IBox::nameChanged, header.get(),
                         [h = header.get()](QString const& name) { h->setBoxName(name); });
        settle();
        return header.get();
    }

    template <typename T> T* part(char const* name) const
    {
        return header ? header->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    ui::controls::LineEdit* nameEdit() const { return part<ui::controls::LineEdit>("presetName"); }
    IconedButton* menuButton() const { return part<IconedButton>("presetMenu"); }
    IconedButton* addSourceButton() const { return part<IconedButton>("presetAddSource"); }
    IconedButton* visibilityButton() const { return part<IconedButton>("presetVisibility"); }
    ui::controls::SvgIconWidget* muteMark() const { return part<ui::controls::SvgIconWidget>("presetMuted"); }

    // Opens the header's menu with the real pointer (the preset hovered, as its owner reports it), runs the step
    // while it is open and returns once it has closed.
    void openMenu(std::function<void(QMenu*)> step)
    {
        header->setHovered(true);
        ASSERT_TRUE(menuButton()->isVisible());
        whenMenuOpens(std::move(step));
        QPoint const at = menuButton()->mapToGlobal(menuButton()->rect().center());
        ASSERT_TRUE(test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                              QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
        settle(50);
    }

    // The menu's entries as text, "|" for the layout strip and "" for a separator; disabled ones in brackets.
    static QStringList entries(QMenu const* menu)
    {
        QStringList texts;
        for (QAction* const action : menu->actions()) {
            if (action->isSeparator())
                texts << QString();
            else if (auto* const widget = qobject_cast<QWidgetAction*>(action);
                     widget && dynamic_cast<ui::tools::presets::TypesLayerPanel*>(widget->defaultWidget()))
                texts << QStringLiteral("|");
            else
                texts << (action->isEnabled() ? action->text() : QLatin1Char('[') + action->text() + QLatin1Char(']'));
        }
        return texts;
    }

    bool typeIntoName(QStringList const& keysBefore, QString const& text, bool pressReturn = true)
    {
        QPoint const at = nameEdit()->mapToGlobal(nameEdit()->rect().center());
        bool ok = test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                            QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
        if (!keysBefore.isEmpty())
            ok = test_support::pressKeys(keysBefore) && ok;
        if (!text.isEmpty())
            ok = test_support::runXdotool(
                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}) &&
                 ok;
        if (pressReturn)
            ok = test_support::pressKeys({QStringLiteral("Return")}) && ok;
        settle(50);
        return ok;
    }

    std::unique_ptr<VideoPresetHeader> header;
};

// The row of a live scene: its name, the menu button only while the preset is hovered, the add-source button with
// its tool tip text; a preview badge only for a previewed scene, no add-source button where the owner asks so.
TEST_F(PresetHeader, PartsFollowTheConfigurationAndTheHover)
{
    core::video::box::IBox* const box = sceneAt(1);
    box->setName(QStringLiteral("Interview"));
    show(box);
    EXPECT_EQ(nameEdit()->text(), QStringLiteral("Interview"));
    EXPECT_EQ(nameEdit()->placeholderText(), QStringLiteral("Preset"));
    EXPECT_EQ(header->height(), ui::helpers::considerDpi(QSize(0, 46)).height());
    ASSERT_NE(addSourceButton(), nullptr);
    EXPECT_TRUE(addSourceButton()->isVisible());
    EXPECT_EQ(addSourceButton()->size(), ui::helpers::considerDpi(QSize(30, 30)));
    EXPECT_FALSE(menuButton()->isVisible());
    EXPECT_FALSE(visibilityButton()->isVisible()) << "only the global scene has one";
    EXPECT_EQ(part<ui::controls::SvgIconWidget>("presetPreviewBadge"), nullptr);

    QPoint const addSourceAt = addSourceButton()->pos();
    header->setHovered(true);
    EXPECT_TRUE(menuButton()->isVisible());
    EXPECT_EQ(addSourceButton()->pos(), addSourceAt) << "a button appearing does not shift the row";
    header->setHovered(false);
    EXPECT_FALSE(menuButton()->isVisible());

    header.reset();
    show(box, {VideoPresetType::Preview, false});
    EXPECT_EQ(addSourceButton(), nullptr);
    EXPECT_NE(part<ui::controls::SvgIconWidget>("presetPreviewBadge"), nullptr);
}

// A header made without facades reads nothing of the engine, though the application holds one: a muted, named
// scene shows neither name nor mute mark, neither the scene's menu nor its create-source menu opens, and a name
// typed in renames nothing.
TEST_F(PresetHeader, WithoutFacadesTheHeaderShowsNoSceneAndOpensNothing)
{
    core::video::box::IBox* const box = sceneAt(1);
    box->setName(QStringLiteral("Interview"));
    box->mute();
    settle();
    show(nullptr, box);
    EXPECT_TRUE(nameEdit()->text().isEmpty());
    EXPECT_FALSE(muteMark()->isVisible());
    header->setHovered(true);
    ASSERT_TRUE(menuButton()->isVisible());
    EXPECT_FALSE(menuOpenedBy([this] { test_support::pointerClick(menuButton()); }));
    ASSERT_NE(addSourceButton(), nullptr);
    EXPECT_FALSE(menuOpenedBy([this] { test_support::pointerClick(addSourceButton()); }));

    nameEdit()->setText(QStringLiteral("Studio"));
    emit nameEdit()->editingFinished();
    settle();
    EXPECT_EQ(box->name(), QStringLiteral("Interview"));
    EXPECT_TRUE(box->isMuted());
    box->unmute();
}

// The name's placeholder and the add button's tool tip follow a language change, from the event loop.
TEST_F(PresetHeader, FollowsALanguageChange)
{
    show(sceneAt(1));
    ASSERT_NE(addSourceButton(), nullptr);
    EXPECT_EQ(test_support::themedTooltip(addSourceButton()), QStringLiteral("Add layer/object"));
    test_support::TextsTranslator language(
        {{QStringLiteral("SettingsDialog|Preset"), QStringLiteral("Voorinstelling")},
         {QStringLiteral("SourceMenu|Add layer/object"), QStringLiteral("Laag toevoegen")}});
    QCoreApplication::installTranslator(&language);
    test_support::postLanguageChange();
    EXPECT_EQ(nameEdit()->placeholderText(), QStringLiteral("Preset"));
    test_support::deliverLanguageChange();
    EXPECT_EQ(nameEdit()->placeholderText(), QStringLiteral("Voorinstelling"));
    EXPECT_EQ(test_support::themedTooltip(addSourceButton()), QStringLiteral("Laag toevoegen"));

    QCoreApplication::removeTranslator(&language);
    test_support::deliverLanguageChange();
    EXPECT_EQ(nameEdit()->placeholderText(), QStringLiteral("Preset"));
    EXPECT_EQ(test_support::themedTooltip(addSourceButton()), QStringLiteral("Add layer/object"));
}

// The row's ground and the name's font follow a switch of the theme while the header is shown.
TEST_F(PresetHeader, FollowsTheTheme)
{
    show(sceneAt(1));
    for (QString const& theme : {test_support::dayTheme(), test_support::nightTheme()}) {
        SCOPED_TRACE(theme.toStdString());
        test_support::useTheme(*application, theme);
        settle();
        auto const current = application->themeManager()->currentTheme();
        ASSERT_TRUE(current);
        EXPECT_EQ(header->palette().color(QPalette::Window), current->backgroundLight());
        EXPECT_TRUE(header->autoFillBackground());
        EXPECT_EQ(nameEdit()->font().family(), current->titleFont().family());
        EXPECT_EQ(header->grab().toImage().pixelColor(2, 2), current->backgroundLight());
    }
}

// A name typed into the field and confirmed with Return renames the scene, in the settings store too; an emptied
// field names it "Preset", and emptied again while it is so named the field shows "Preset" again.
TEST_F(PresetHeader, RenameIsStoredAndAnEmptyNameGivesPreset)
{
    core::video::box::IBox* const box = sceneAt(1);
    box->setName(QStringLiteral("Scene 2"));
    show(box);

    ASSERT_TRUE(typeIntoName({QStringLiteral("ctrl+a")}, QStringLiteral("Interview")));
    EXPECT_EQ(box->name(), QStringLiteral("Interview"));
    EXPECT_EQ(nameEdit()->textCursorPosition(), 0);
    QString const stored = QStringLiteral("SELECT hex(data) FROM value WHERE name = 'name_of_preset';");
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            return test_support::sqliteQuery(core::misc::settingsPath(), stored).contains(storedTextHex("Interview"));
        },
        5000))
        << test_support::sqliteQuery(core::misc::settingsPath(), stored).toStdString();

    ASSERT_TRUE(typeIntoName({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}, QString()));
    EXPECT_EQ(box->name(), QStringLiteral("Preset"));
    EXPECT_EQ(nameEdit()->text(), QStringLiteral("Preset"));

    ASSERT_TRUE(typeIntoName({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}, QString()));
    EXPECT_EQ(box->name(), QStringLiteral("Preset"));
    EXPECT_EQ(nameEdit()->text(), QStringLiteral("Preset")) << "the field is given the name back";
}

// The menu: the layout strip, the preset files (unavailable in this build), the transition, the mute entry as the
// scene is at the moment the menu opens, and delete or clear as the collection holds another scene or not.
TEST_F(PresetHeader, TheMenuFollowsTheScene)
{
    struct Case
    {
        char const* name;
        bool muted;
        bool another;
        char const* muteText;
        char const* clearText;
    } const cases[] = {
        {"alone, not muted", false, false, "Mute Preset", "Clear Preset"},
        {"alone, muted", true, false, "Unmute Preset", "Clear Preset"},
        {"with another, muted", true, true, "Unmute Preset", "Delete Preset"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        core::video::box::IBox* const box = live();
        if (c.another)
            sceneAt(1);
        if (c.muted)
            box->mute();
        else
            box->unmute();
        show(box);
        settle();
        EXPECT_EQ(muteMark()->isVisible(), c.muted);
        QStringList texts;
        openMenu([&](QMenu* menu) {
            texts = entries(menu);
            EXPECT_TRUE(menuButton()->isVisible());
            header->setHovered(false);
            EXPECT_TRUE(menuButton()->isVisible()) << "kept while the menu is open";
            // The mute entry acts on the scene.
            ASSERT_TRUE(pointAtEntry(menu, QString::fromLatin1(c.muteText), true));
        });
        EXPECT_EQ(texts, (QStringList{QStringLiteral("|"), QStringLiteral("[Import Preset]"),
                                      QStringLiteral("[Export Preset]"), QString(), QStringLiteral("Transition"),
                                      QString(), QString::fromLatin1(c.muteText), QString::fromLatin1(c.clearText)}));
        EXPECT_EQ(box->isMuted(), !c.muted);
        settle();
        EXPECT_EQ(muteMark()->isVisible(), !c.muted);
        EXPECT_FALSE(menuButton()->isVisible()) << "gone with the menu and the hover";
        header.reset();
    }
}

// "Clear Preset" on the only scene empties it and keeps it.
TEST_F(PresetHeader, ClearPresetEmptiesTheOnlyScene)
{
    core::video::box::IBox* const box = live();
    setFreeLayers(box, 2);
    putColour(box->layers().front(), Qt::green);
    int const id = box->id();
    show(box);
    openMenu([&](QMenu* menu) { ASSERT_TRUE(pointAtEntry(menu, QStringLiteral("Clear Preset"), true)); });
    ASSERT_EQ(collection()->boxByID(id), box);
    EXPECT_EQ(collection()->liveBoxID(), id);
    for (LayerPtr const& layer : box->layers())
        EXPECT_TRUE(playlistOf(layer)->empty());
    EXPECT_LE(box->layerCount(), 1);
}

// "Delete Preset" hands live and edit to the next scene in slot order, or to the one before for the last scene,
// and the scene goes, while its own menu call is still on the stack. The owner drops the header as soon as the
// scene goes, at once or later: neither is a crash.
TEST_F(PresetHeader, DeletePresetHandsLiveToTheNeighbour)
{
    collection()->transition()->setType(core::video::transition::Type::Cut);
    struct Case
    {
        char const* name;
        int slot;
        int neighbourSlot; // counted before the removal
        bool dropAtOnce;
    } const cases[] = {
        {"the live first scene", 0, 1, false},
        {"a middle scene", 1, 2, true},
        {"the last scene", 2, 1, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        sceneAt(2);
        core::video::box::IBox* const box = collection()->boxAtIndex(std::size_t(c.slot));
        int const id = box->id();
        int const neighbour = collection()->idAtIndex(std::size_t(c.neighbourSlot));
        collection()->editBoxWithID(id);
        settle(100);
        show(box);
        QPointer<VideoPresetHeader> const alive(header.get());
        QObject::connect(collection(), &core::video::box::ICollection::boxRemoved, header.get(), [&](int removed) {
            if (removed != id || !header)
                return;
            if (c.dropAtOnce)
                header.reset();
            else
                header.release()->deleteLater();
        });
        openMenu([&](QMenu* menu) { ASSERT_TRUE(pointAtEntry(menu, QStringLiteral("Delete Preset"), true)); });
        settle(100);
        EXPECT_FALSE(alive) << "the owner dropped the header";
        EXPECT_EQ(collection()->boxByID(id), nullptr);
        EXPECT_EQ(collection()->liveBoxID(), neighbour);
        EXPECT_EQ(collection()->previewBoxID(), neighbour);
        settle(600);
    }
}

// The hidden global scene: its visibility button shows active, the menu and add-source buttons stay away even when
// hovered, the name and the mute mark are disabled; a click on the button shows the scene again.
TEST_F(PresetHeader, AHiddenGlobalSceneAndItsVisibilityButton)
{
    core::video::box::IBox* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    global->setHidden(true);
    show(global);
    header->setHovered(true);
    ASSERT_NE(visibilityButton(), nullptr);
    EXPECT_TRUE(visibilityButton()->isVisible());
    EXPECT_EQ(visibilityButton()->activatedStateId(), 1);
    EXPECT_FALSE(menuButton()->isVisible());
    EXPECT_FALSE(addSourceButton()->isVisible());
    EXPECT_FALSE(nameEdit()->isEnabled());
    EXPECT_FALSE(muteMark()->isEnabled());

    QPoint const at = visibilityButton()->mapToGlobal(visibilityButton()->rect().center());
    ASSERT_TRUE(test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                          QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_FALSE(global->isHidden());
    EXPECT_EQ(visibilityButton()->activatedStateId(), 0);
    EXPECT_TRUE(menuButton()->isVisible());
    EXPECT_TRUE(addSourceButton()->isVisible());
    EXPECT_TRUE(nameEdit()->isEnabled());
    global->setHidden(false);
}

// "Transition" opens the transition dialog on the collection's one transition; Escape leaves it as it was.
TEST_F(PresetHeader, TheTransitionEntryOpensTheDialog)
{
    core::video::transition::Transition* const transition = collection()->transition();
    transition->setType(core::video::transition::Type::WipeVertical);
    transition->setDuration(std::chrono::milliseconds(1500));
    // Dialogs are shown over the main window.
    std::unique_ptr<ui::main::MainWindow> const window = ui::main::MainWindow::createDialogHost();
    window->windowWidget()->setGeometry(100, 300, 640, 480);
    window->show();
    show(live());
    bool dialogShown = false;
    openMenu([&](QMenu* menu) {
        auto* const timer = new QTimer();
        timer->setInterval(50);
        QObject::connect(timer, &QTimer::timeout, timer, [&dialogShown, timer] {
            for (QWidget* const widget : QApplication::topLevelWidgets()) {
                auto* const dialog = widget->findChild<ui::dialogs::trans::Dialog*>();
                auto* const shown = dialog ? dialog : qobject_cast<ui::dialogs::trans::Dialog*>(widget);
                if (!shown || !shown->isVisible())
                    continue;
                timer->stop();
                timer->deleteLater();
                dialogShown = true;
                EXPECT_EQ(shown->transitionType(), core::video::transition::Type::WipeVertical);
                QTest::qWait(200);
                test_support::pressKeys({QStringLiteral("Escape")});
                return;
            }
        });
        timer->start();
        ASSERT_TRUE(pointAtEntry(menu, QStringLiteral("Transition"), true));
    });
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(transition->type(), core::video::transition::Type::WipeVertical);
    EXPECT_EQ(transition->duration(), std::chrono::milliseconds(1500));
}

} // namespace
