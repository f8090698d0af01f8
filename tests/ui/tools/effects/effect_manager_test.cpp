// The effects panel manager on a real engine root, its dialogs shown for real over a main window on the offscreen
// screen and answered as the user would: the deletion questions and their "Don't show again" kept in the settings
// store (also for a new manager and a new start of the program), the retired background effects, the stack's
// changes, the save as preset and the packs' new-item marks.
#include "libcore/settings/types/effect_info.h"
#include "tests/support/test_main.h"
#include "tests/ui/platform/notifications/notification_bus.h"
#include "tests/ui/tools/effects/effect_manager_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effect_manager_test {

// Either question, answered each way; the first answer decides whether the second deletion asks again.
TEST_F(EffectManagerTest, DeletionQuestionsDeleteOnlyWhenAcceptedAndRememberDontShowAgainOnlyThen)
{
    struct Case
    {
        char const* name;
        bool pack;
        bool tick;
        char const* button; // "" the close cross
        bool deleted;
    } const cases[] = {
        {"effect: Delete", false, false, "Delete", true},
        {"effect: Cancel with the box ticked", false, true, "Cancel", false},
        {"effect: the cross with the box ticked", false, true, "", false},
        {"effect: Delete with the box ticked", false, true, "Delete", true},
        {"pack: Delete", true, false, "Delete", true},
        {"pack: Cancel with the box ticked", true, true, "Cancel", false},
        {"pack: Delete with the box ticked", true, true, "Delete", true},
    };
    HostSettings host;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so that each starts asking.
        manager = std::make_unique<EffectManager>(&facades, stack);
        manager->bindSettings(host);
        manager->setValue(QStringLiteral("comfirm_deletion_of_effect"), true);
        manager->setValue(QStringLiteral("comfirm_deletion_of_effect_pack"), true);
        manager->loadFromSettings();

        int packId = -1;
        EffectHash hash;
        if (c.pack)
            packId = createPack(QStringLiteral("Doomed"));
        else
            hash = addPicture(QStringLiteral("doomed"));

        Answer answer;
        answer.queue(QString::fromLatin1(c.button), c.tick);
        if (c.pack)
            manager->removeEffectPack(packId);
        else
            manager->deleteEffect(hash);
        ASSERT_TRUE(answer.shown);
        settle();
        if (c.deleted)
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.pack ? !packExists(packId) : !exists(hash); }, 5000));
        else
            EXPECT_TRUE(c.pack ? packExists(packId) : exists(hash));

        char const* const field = c.pack ? "comfirm_deletion_of_effect_pack" : "comfirm_deletion_of_effect";
        char const* const other = c.pack ? "comfirm_deletion_of_effect" : "comfirm_deletion_of_effect_pack";
        bool const remembered = c.tick && c.deleted;
        EXPECT_EQ(storedFlag(QString::fromLatin1(field)), QLatin1String(remembered ? "false" : "true"));
        EXPECT_EQ(storedFlag(QString::fromLatin1(other)), QLatin1String("true")) << "the flags are independent";

        // The next deletion asks again unless it was remembered; the other kind still asks.
        int nextPack = -1;
        EffectHash nextHash;
        if (c.pack)
            nextPack = createPack(QStringLiteral("Next"));
        else
            nextHash = addPicture(QStringLiteral("next"));
        bool const asked = showsADialog([&] {
            if (c.pack)
                manager->removeEffectPack(nextPack);
            else
                manager->deleteEffect(nextHash);
        });
        EXPECT_EQ(asked, !remembered);
        if (remembered) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.pack ? !packExists(nextPack) : !exists(nextHash); }, 5000));
            int const otherPack = c.pack ? -1 : createPack(QStringLiteral("Other"));
            EffectHash const otherHash = c.pack ? addPicture(QStringLiteral("other")) : EffectHash();
            EXPECT_TRUE(showsADialog([&] {
                if (c.pack)
                    manager->deleteEffect(otherHash);
                else
                    manager->removeEffectPack(otherPack);
            })) << "the other question is still asked";
        }
    }
}

TEST_F(EffectManagerTest, AZeroHashOrNoFacadesDeleteNothingAndAskNothing)
{
    EXPECT_FALSE(showsADialog([&] { manager->deleteEffect(EffectHash()); }));
    EffectManager alone(nullptr, stack);
    EffectHash const hash = addPicture(QStringLiteral("kept"));
    EXPECT_FALSE(showsADialog([&] {
        alone.deleteEffect(hash);
        alone.removeEffectPack(0);
        alone.addEffectToStack(hash);
        alone.saveEffectsAsPreset();
    }));
    EXPECT_TRUE(exists(hash));
    EXPECT_EQ(alone.stackObjectId(), 0);
    ASSERT_NE(alone.settings(), nullptr) << "an unstored stand-in";
    EXPECT_TRUE(alone.settings()->sortByZOrder());
}

// "Don't show again" lives in the store: a new manager bound under a new host object of the same store, and a new
// start of the program, delete without asking.
TEST_F(EffectManagerTest, DontShowAgainHoldsForANewManagerAndANewStart)
{
    {
        HostSettings host;
        manager->bindSettings(host);
        EffectHash const hash = addPicture(QStringLiteral("first"));
        Answer answer;
        answer.queue(QStringLiteral("Delete"), true);
        manager->deleteEffect(hash);
        ASSERT_TRUE(answer.shown);
    }
    EXPECT_EQ(storedFlag(QStringLiteral("comfirm_deletion_of_effect")), QStringLiteral("false"));

    manager = std::make_unique<EffectManager>(&facades, stack);
    HostSettings host;
    manager->bindSettings(host);
    EffectHash const second = addPicture(QStringLiteral("second"));
    EXPECT_FALSE(showsADialog([&] { manager->deleteEffect(second); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !exists(second); }, 5000));

    // An unbound manager knows nothing of it and asks.
    EffectManager unbound(&facades, stack);
    EffectHash const third = addPicture(QStringLiteral("third"));
    EXPECT_TRUE(showsADialog([&] { unbound.deleteEffect(third); }));
    EXPECT_TRUE(exists(third));

    test_support::runChild("DeletesWithoutAsking");
}

TEST(Child, DISABLED_DeletesWithoutAsking)
{
    test_support::Root root;
    core::facade::Facades facades{*root.root};
    ui::Application application;
    auto const dialogHost = ui::main::MainWindow::createDialogHost();
    dialogHost->show();
    ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
    HostSettings host;
    EffectManager manager(&facades, 0);
    manager.bindSettings(host);

    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000u));
    QString const path = dir.filePath(QStringLiteral("child.png"));
    ASSERT_TRUE(image.save(path));
    QSignalSpy added(&facades.effects(), &core::facade::Effects::effectAdded);
    manager.addEffect(path);
    ASSERT_TRUE(added.wait(20000));
    EffectHash const hash = added.last().at(0).value<EffectHash>();
    EXPECT_FALSE(showsADialog([&] { manager.deleteEffect(hash); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !facades.effectCatalog().effect(hash).has_value(); }, 5000));
}

// A retired background effect is refused with a warning whose bracketed words link to the knowledge page; an effect
// of another category goes onto the stack.
TEST_F(EffectManagerTest, BackgroundEffectsAreRefusedWithTheLinkedWarning)
{
    EffectHash const background = addPackage(QStringLiteral("Old background"), "Backgrounds");
    ASSERT_EQ(catalog.effect(background)->categoryType, 3);
    Answer answer;
    answer.queue(QString());
    manager->addEffectToStack(background);
    ASSERT_TRUE(answer.shown);
    settle();
    EXPECT_TRUE(catalog.instances(stack).isEmpty());
    QString const link = QStringLiteral("<a href=\"%1\" style=\"color: #17C0FF; text-decoration: none;\">"
                                        "Virtual Backgrounds</a>")
                             .arg(core::misc::urls::chromakeyKnowledgePage().toHtmlEscaped());
    EXPECT_EQ(answer.message,
              QStringLiteral("Background effects are no longer supported. Please use %1 instead.").arg(link));

    EffectHash const plain = addPicture(QStringLiteral("plain"));
    EXPECT_FALSE(showsADialog([&] { manager->addEffectToStack(plain); }));
    EXPECT_EQ(hashes(stack), QList<EffectHash>{plain});
}

// The bracket replacement on texts a translation may give: one pair, none, an unclosed one, markup in the address.
TEST(BackgroundsWarningText, OnlyTheFirstBracketedWordsBecomeTheLinkAndEverythingIsEscaped)
{
    struct Case
    {
        char const* text;
        char const* address;
        char const* expected;
    } const cases[] = {
        {"Use [Virtual Backgrounds] now.", "https://x.test/kb",
         "Use <a href=\"https://x.test/kb\" style=\"color: #17C0FF; text-decoration: none;\">Virtual Backgrounds</a> "
         "now."},
        {"No brackets here.", "https://x.test/kb", "No brackets here."},
        {"Unclosed [bracket", "https://x.test/kb", "Unclosed [bracket"},
        {"[A] and [B]", "https://x.test/kb",
         "<a href=\"https://x.test/kb\" style=\"color: #17C0FF; text-decoration: none;\">A</a> and [B]"},
        {"See [<b>this</b>] & more", "https://x.test/a?b=1&c=\"2\"",
         "See <a href=\"https://x.test/a?b=1&amp;c=&quot;2&quot;\" style=\"color: #17C0FF; text-decoration: none;\">"
         "&lt;b&gt;this&lt;/b&gt;</a> &amp; more"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ui::tools::effects::backgroundsWarningText(QString::fromUtf8(c.text), QString::fromUtf8(c.address)),
                  QString::fromUtf8(c.expected));
    }
}

// The stack's changes reach the object's stack; IDs it does not have change nothing.
TEST_F(EffectManagerTest, StackChangesReachTheObjectsStack)
{
    EffectHash const a = addPicture(QStringLiteral("a"));
    EffectHash const b = addPicture(QStringLiteral("b"));
    manager->addEffectToStack(a);
    manager->addEffectToStack(b);
    manager->addEffectToStack(a);
    ASSERT_EQ(hashes(stack), (QList<EffectHash>{a, b, a}));
    QList<core::facade::EffectInstance> const instances = catalog.instances(stack);

    manager->removeItemFromStack(12345);
    manager->setItemPosInStack(12345, 0);
    EXPECT_EQ(catalog.instances(stack), instances);

    manager->setItemPosInStack(instances[1].id, 0);
    EXPECT_EQ(hashes(stack), (QList<EffectHash>{b, a, a}));
    manager->setItemPosInStack(instances[1].id, 3);
    EXPECT_EQ(hashes(stack), (QList<EffectHash>{a, a, b}));

    manager->setEffectItemVisible(instances[0].id, false);
    manager->setEffectItemsVisible({instances[1].id, instances[2].id}, false);
    for (auto const& instance : catalog.instances(stack))
        EXPECT_FALSE(instance.enabled);
    manager->setVisibleAll(true);
    for (auto const& instance : catalog.instances(stack))
        EXPECT_TRUE(instance.enabled);

    manager->removeAllInstancesOf(a);
    EXPECT_EQ(hashes(stack), QList<EffectHash>{b});
    manager->addEffectToStack(a);
    manager->clearEffectStack();
    EXPECT_TRUE(catalog.instances(stack).isEmpty());

    // A manager of no stack changes no stack.
    EffectManager none(&facades, 0);
    none.addEffectToStack(a);
    EXPECT_TRUE(catalog.instances(stack).isEmpty());
    EXPECT_FALSE(none.canSaveEffectAsPreset());
}

// The name asked for becomes a group effect of the stack's effects; cancelling makes none.
TEST_F(EffectManagerTest, SaveAsPresetMakesAGroupOfTheNameGiven)
{
    manager->addEffectToStack(addPicture(QStringLiteral("one")));
    manager->addEffectToStack(addPicture(QStringLiteral("two")));
    ASSERT_TRUE(manager->canSaveEffectAsPreset());
    QSignalSpy added(&facades.effects(), &core::facade::Effects::effectAdded);

    struct Case
    {
        char const* name;
        bool accept;
    } const cases[] = {{"cancelled", false}, {"accepted", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString title, placeholder;
        whileWaiting([&] {
            ASSERT_TRUE(waitFor([] { return shownDialog<ui::dialogs::NameDialog>() != nullptr; }));
            auto& dialog = *shownDialog<ui::dialogs::NameDialog>();
            title = dialog.windowTitle();
            placeholder = dialog.inputPlaceholderText();
            dialog.setName(QStringLiteral("My preset"));
            QApplication::processEvents();
            click(c.accept ? buttonWithText(dialog, QStringLiteral("Create")) : textlessButton(dialog));
        });
        manager->saveEffectsAsPreset();
        EXPECT_EQ(title, QStringLiteral("Save as Preset..."));
        EXPECT_EQ(placeholder, QStringLiteral("Enter Preset Name..."));
        EXPECT_EQ(added.wait(c.accept ? 20000 : 500), c.accept);
    }
    ASSERT_EQ(added.count(), 1);
    auto const group = catalog.effect(added.last().at(0).value<EffectHash>());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name, QStringLiteral("My preset"));
}

// A pack is marked while one of its effects is; an effect whose pack the model does not know marks "All Effects".
TEST_F(EffectManagerTest, APackIsMarkedWhileOneOfItsEffectsIsNew)
{
    // The built-in packs come in on the catalogue's pool at the start of the process, their effects marked new; on
    // a loaded machine they may still be arriving.
    ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
    int const p = createPack(QStringLiteral("P"));
    int const q = createPack(QStringLiteral("Q"));
    EffectHash const first = addPicture(QStringLiteral("first"));
    EffectHash const second = addPicture(QStringLiteral("second"));
    EffectHash const loose = addPicture(QStringLiteral("loose"));
    manager->setEffectPack({first, second}, p);
    settle();
    auto* const items = manager->effectItemCollector();
    auto* const packModel = manager->packInfoCollector();
    auto const item = [&](EffectHash const& hash) { return items->itemFromEffectHash(hash); };
    auto const marked = [&](int id) {
        auto const info = id < 0 ? packModel->embeddedPackInfo(core::facade::EmbeddedEffectPack::AllEffects)
                                 : packModel->infoFromPackID(id);
        return info && info->isNotify();
    };
    ASSERT_TRUE(item(first) && item(second) && item(loose));
    // The three pictures are marked new by jobs on the catalogue's pool, reported queued: on a loaded machine a mark
    // could come after the steps cleared it. The jobs end and their reports arrive before the steps begin.
    ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
    settle();

    struct Step
    {
        char const* name;
        std::function<void()> change;
        bool p, q, all;
    } const steps[] = {
        // The catalogue is the process's: effects the earlier tests added are in it too.
        {"all cleared",
         [&] {
             for (ui::tools::effects::ItemPtr const& each : items->effectItems())
                 items->setNotify(each, false);
         },
         false, false, false},
        {"first new", [&] { items->setNotify(item(first), true); }, true, false, false},
        {"second new", [&] { items->setNotify(item(second), true); }, true, false, false},
        {"first cleared", [&] { items->setNotify(item(first), false); }, true, false, false},
        {"second moved to Q", [&] { manager->setEffectPack({second}, q); }, false, true, false},
        {"a new effect in no pack", [&] { items->setNotify(item(loose), true); }, false, true, true},
        {"second deleted", [&] { catalog.deleteEffect(second); }, false, false, true},
        {"loose cleared", [&] { items->setNotify(item(loose), false); }, false, false, false},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        settle();
        QTest::qWait(50);
        settle();
        EXPECT_EQ(marked(p), step.p);
        EXPECT_EQ(marked(q), step.q);
        EXPECT_EQ(marked(-1), step.all);
    }
}

// An effect the catalogue asks to apply with a notice (a store download) goes onto the stack and is announced at the
// desktop's notification server, on a private bus.
class EffectAddedNotice : public EffectManagerTest
{
protected:
    notification_bus::NotificationBus bus;
};

TEST_F(EffectAddedNotice, TheEffectIsAppliedAndAnnouncedWithItsCategory)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000u));
    QString const path = dir.filePath(QStringLiteral("Announced.png"));
    ASSERT_TRUE(image.save(path));
    QSignalSpy added(&facades.effects(), &core::facade::Effects::effectAdded);
    core::video::effects::Explorer::instance()->addEffectToStack(path, true);
    ASSERT_TRUE(added.wait(20000));
    EffectHash const hash = added.last().at(0).value<EffectHash>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hashes(stack) == QList<EffectHash>{hash}; }, 10000));

    bus.waitForNotification();
    QJsonObject const notice = bus.calls("Notify").first();
    auto const record = catalog.effect(hash);
    ASSERT_TRUE(record);
    EXPECT_EQ(notice.value(QStringLiteral("summary")).toString(), QStringLiteral("Effect Added"));
    EXPECT_EQ(notice.value(QStringLiteral("body")).toString(),
              QStringLiteral("The %1 effect was added to the %2 category.")
                  .arg(record->name, core::video::effects::categoryName(
                                         static_cast<core::video::effects::CategoryType>(record->categoryType))));
}

} // namespace effect_manager_test
