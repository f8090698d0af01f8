// The "Video Calls" sub-menu on a real engine root signed in to the web API and messaging stand-ins: it lists the
// linked contacts that are online, a chosen one becomes a call layer that places the call, and a contact that
// left the list while the menu was open gives nothing but an error record.

#include "core/core/core.h"
#include "core/facade/layers.h"
#include "libcore/media/video_call/factory.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/source_menu/video_calls.h"

VZ_USE_TEST_MAIN(interface_application);

namespace source_menu_test {

class VideoCallsEntry : public SourceMenuTest, protected ContactsStandIns
{
protected:
    core::Core& root() const { return *core()->engine(); }

    // The requests of one command the web API stand-in got.
    int requestsOf(QString const& command) const
    {
        int count = 0;
        for (auto const& request : api_.requests())
            count += request.command() == command ? 1 : 0;
        return count;
    }
};

TEST_F(VideoCallsEntry, ListsOnlineLinkedContactsAndTheChosenOneCallsFromItsLayer)
{
    ASSERT_TRUE(signInRoot(root()));
    auto* const box = liveBox();
    QList<LayerPtr> const layers = layersOf(box, 1);
    SourceMenu::LayerMenuInfo const at = ids(box, layers.last());
    SourceMenu menu(core(), true, false, false, at, QVariant(), services(), nullptr);
    // Pending and banned contacts and a linked one that is offline are not offered.
    EXPECT_EQ(text(rowsOf(menu, {"Video Calls"})), text({"Contact 7", "Contact 14"}));
    QStringList const all = rows(menu);
    EXPECT_EQ(all.indexOf(QStringLiteral("Video Calls >")), all.indexOf(QStringLiteral("  White")) + 1) << text(all);

    Heard heard(menu);
    choose(menu, {"Video Calls", "Contact 7"});
    ASSERT_EQ(heard.sources.size(), 1u);
    ASSERT_EQ(heard.sources.front().size(), 1u);
    SourceChoice const choice = heard.sources.front().front();
    EXPECT_EQ(choice.kind, core::video::source::info::Type::VideoCall);
    EXPECT_EQ(choice.number, 7u);

    // On the layer the call is placed at once: the web API makes it for B.
    ASSERT_TRUE(core()->layers().placeSources(at.layerId, {choice}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return requestsOf("create_video_call") == 1; }, 10000));
    EXPECT_EQ(api_.requests().back().json()["command"].toObject()["data"].toObject()["user_to"], "u7");
    auto* const calls = core::media::video_call::Factory::getInstance();
    ASSERT_NE(calls, nullptr);
    QSharedPointer<core::media::video_call::Handler> const call =
        calls->getCallForContact(root().imCore()->getContact(7));
    EXPECT_TRUE(call->isRunning());
    call->stopCall();
}

TEST_F(VideoCallsEntry, AContactThatLeftMeanwhileGivesNothing)
{
    ASSERT_TRUE(signInRoot(root()));
    auto* const box = liveBox();
    QList<LayerPtr> const layers = layersOf(box, 1);
    SourceMenu menu(core(), true, false, false, ids(box, layers.last()), QVariant(), services(), nullptr);
    ASSERT_EQ(text(rowsOf(menu, {"Video Calls"})), text({"Contact 7", "Contact 14"}));
    ASSERT_TRUE(listChanged(*root().imCore(), false));
    Heard heard(menu);
    auto const records = test_support::recordsLoggedBy([&] { choose(menu, {"Video Calls", "Contact 7"}); });
    EXPECT_TRUE(heard.sources.empty());
    int found = 0;
    for (auto const& record : records)
        found += record.text == "Contact not found" ? 1 : 0;
    EXPECT_EQ(found, 1);
    EXPECT_EQ(requestsOf("create_video_call"), 0);
}

} // namespace source_menu_test
