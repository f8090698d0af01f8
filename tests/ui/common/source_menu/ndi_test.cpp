// The NDI sub-menu follows the senders found while the menu is open: a sender of the runtime appears and the
// placeholder gives way to its name, it goes and the placeholder comes back; a sender gone by the time it is
// chosen hands back nothing.

#include "tests/support/eventually.h"
#include "tests/support/netns.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/source_menu/source_menu_fixture.h"

#include "libcore/media/ndi/common/runtime.h"
#include "libcore/media/ndi/find/explorer.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "platform/ndi/runtime_api.h"
#include "tests/support/ui_services.h"

#include <unistd.h>

#include <memory>
#include <string>

// The runtime announces its senders by multicast: the program starts itself again in a network namespace of its
// own, with only lo up, so that nothing leaves the machine.
VZ_TEST_MAIN(source_menu_ndi)
{
    if (!test_support::enterPrivateNetwork(argc, argv))
        return 1;
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

VZ_USE_TEST_MAIN(source_menu_ndi);

namespace source_menu_test {

// A sender of the runtime in this process, under a name of the test's.
class Sender
{
public:
    explicit Sender(std::string const& name)
    {
        runtime = core::media::ndi::runtime();
        if (!runtime)
            return;
        platform::ndi::SendSettings const settings{name.c_str(), nullptr, false, false};
        sender = runtime->NDIlib_send_create(&settings);
    }
    ~Sender()
    {
        if (sender)
            runtime->NDIlib_send_destroy(sender);
    }
    Sender(Sender const&) = delete;
    Sender& operator=(Sender const&) = delete;

    bool ok() const { return sender != nullptr; }

private:
    platform::ndi::Runtime const* runtime = nullptr;
    platform::ndi::Sender* sender = nullptr;
};

class NdiList : public SourceMenuTest
{
};

TEST_F(NdiList, ThePlaceholderGivesWayToASenderWhileTheMenuIsOpenAndComesBack)
{
    ASSERT_NE(core::media::ndi::Explorer::instance(), nullptr);
    QString const placeholder = QStringLiteral("No NDI® Inputs found (?)");
    std::string const name = "Menu Sender " + std::to_string(::getpid());
    SourceMenu menu(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
    Heard heard(menu);
    EXPECT_EQ(text(rowsOf(menu, {"NDI® Input"})), placeholder.toStdString());

    QStringList shown;
    QString chosenName;
    main_menu_fixture::whileOpen(
        [&](QMenu*) {
            auto sender = std::make_unique<Sender>(name);
            ASSERT_TRUE(sender->ok()) << core::media::ndi::runtimeLibraryPath().toStdString();
            // The search runs once a second while a menu is open.
            EXPECT_TRUE(test_support::eventuallyRunningEvents(
                [&] {
                    shown = rowsOf(menu, {"NDI® Input"});
                    return shown.size() == 1 && shown.first().contains(QString::fromStdString(name));
                },
                8000))
                << text(shown);
            chosenName = shown.value(0);
            sender.reset();
            EXPECT_TRUE(test_support::eventuallyRunningEvents(
                [&] {
                    shown = rowsOf(menu, {"NDI® Input"});
                    return shown == QStringList{placeholder};
                },
                8000))
                << text(shown);
        },
        [&] { menu.exec(QPoint(200, 100)); });
    EXPECT_TRUE(heard.names.isEmpty());
}

// The menu starts the search by following the list and leaves nothing searching once it is gone.
TEST_F(NdiList, TheSearchRunsWhileAMenuIsThereAndStopsOnceItIsGone)
{
    auto* const explorer = core::media::ndi::Explorer::instance();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !explorer->isSearching(); }, 3000));
    auto menu = std::make_unique<SourceMenu>(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return explorer->isSearching(); }, 3000));
    menu.reset();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !explorer->isSearching(); }, 3000));
}

TEST_F(NdiList, ASenderChosenComesBackByItsFullNameAndOneGoneMeanwhileGivesNothing)
{
    std::string const name = "Chosen Sender " + std::to_string(::getpid());
    auto sender = std::make_unique<Sender>(name);
    ASSERT_TRUE(sender->ok());
    QString full;
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            for (QString const& source : core::media::ndi::Explorer::instance()->sources())
                if (source.contains(QString::fromStdString(name)))
                    full = source;
            return !full.isEmpty();
        },
        8000));
    {
        SourceMenu menu(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
        Heard heard(menu);
        choose(menu, {"NDI® Input", full});
        ASSERT_EQ(heard.sources.size(), 1u);
        ASSERT_EQ(heard.sources.front().size(), 1u);
        SourceChoice const& chosen = heard.sources.front().front();
        EXPECT_EQ(chosen.kind, core::video::source::info::Type::NDI);
        EXPECT_EQ(chosen.id, full);
    }
    SourceMenu menu(core(), false, false, false, ids(liveBox(), {}), QVariant(), services(), nullptr);
    Heard heard(menu);
    sender.reset();
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return !core::media::ndi::Explorer::instance()->sources().contains(full); }, 8000));
    main_menu_fixture::whileOpen(
        [&](QMenu*) {
            // The entry as it was when the menu was built: the list in the menu may not have caught up yet.
            QAction* const entry = main_menu_fixture::entryAt(menu, {"NDI® Input", full});
            if (entry)
                entry->trigger();
        },
        [&] { menu.exec(QPoint(200, 100)); });
    settle();
    EXPECT_TRUE(heard.names.isEmpty()) << "a sender that is gone";
}

} // namespace source_menu_test
