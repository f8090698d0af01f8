#include "tests/support/background_process.h"
#include "tests/support/netns.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/rows_fixture.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/rtmp_connect/ndi_service_item.h"

#include <QDir>

#include <csignal>
#include <memory>

// The NDI runtime announces its senders by multicast: the program starts itself again in a network namespace of
// its own with only lo up, and the receivers it starts live there too.
VZ_TEST_MAIN(rows_ndi_network)
{
    if (!test_support::enterPrivateNetwork(argc, argv))
        return 1;
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

VZ_USE_TEST_MAIN(rows_ndi_network);

namespace rtmp_rows_test {

using ui::dialogs::rtmp_connect::NdiServiceItem;

class NdiRow : public RowsFixture
{
protected:
    void TearDown() override
    {
        receivers.clear();
        if (root)
            outputs().stopNdi();
        RowsFixture::TearDown();
    }

    NdiServiceItem* ndiRow() { return shown(std::make_unique<NdiServiceItem>(&outputs())); }

    // A receiver of the runtime's peer program watching the program's output.
    void watch()
    {
        char const* const peer = std::getenv("VZ_NDI_PEER");
        ASSERT_NE(peer, nullptr) << "VZ_NDI_PEER names the peer program";
        auto receiver = std::make_unique<test_support::BackgroundProcess>();
        receiver->start({peer, "receive", "--name", "Vezmora NDI"},
                        (QDir::homePath() + QStringLiteral("/ndi-receiver-%1.log").arg(receivers.size())).toStdString(),
                        SIGTERM);
        receivers.push_back(std::move(receiver));
    }

    void unwatch()
    {
        receivers.back()->stop(3000);
        receivers.pop_back();
    }

    std::vector<std::unique_ptr<test_support::BackgroundProcess>> receivers;
};

// The button reads the receivers' count: 1, 2, back to 1, and "Stream" with none; the row's name carries the sign.
TEST_F(NdiRow, ButtonReadsTheWatchers)
{
    NdiServiceItem* const row = ndiRow();
    EXPECT_EQ(part<ui::controls::PlainText>(row, "serviceName")->text(), QStringLiteral("Allow NDI\u00ae Output"));
    EXPECT_EQ(streamButton(row)->activatedStateId(), 0);
    hover(row, true);
    click(streamButton(row));
    ASSERT_TRUE(waitFor([&] { return streamButton(row)->activatedStateId() == 1; }));
    EXPECT_TRUE(outputs().isNdiStarted());
    EXPECT_EQ(streamButton(row)->text(), QStringLiteral("Stream"));
    struct Step
    {
        bool add;
        char const* text;
    } const steps[] = {{true, "1 watcher(s)"}, {true, "2 watcher(s)"}, {false, "1 watcher(s)"}, {false, "Stream"}};
    for (Step const& step : steps) {
        if (step.add)
            watch();
        else
            unwatch();
        EXPECT_TRUE(waitFor([&] { return streamButton(row)->text() == QLatin1String(step.text); }, 15000))
            << step.text << ", shown " << streamButton(row)->text().toStdString();
        if (receivers.size() == 2) {
            settle();
            test_support::keepWidgetPicture(*row, QStringLiteral("rows_ndi_two_watchers_night_100"));
        }
    }
    click(streamButton(row));
    ASSERT_TRUE(waitFor([&] { return streamButton(row)->activatedStateId() == 0; }));
    EXPECT_FALSE(outputs().isNdiStarted());
}

// Two rows show one output; a row made while it runs starts in its stop state with the current count; no row has an
// edit form.
TEST_F(NdiRow, RowsFollowOneOutput)
{
    NdiServiceItem* const first = ndiRow();
    NdiServiceItem* const second = ndiRow();
    hover(first, true);
    click(streamButton(first));
    ASSERT_TRUE(waitFor([&] { return streamButton(second)->activatedStateId() == 1; }));
    EXPECT_EQ(streamButton(first)->activatedStateId(), 1);
    // Streaming, the second row shows its button without the pointer.
    EXPECT_TRUE(streamButton(second)->isVisible());
    watch();
    ASSERT_TRUE(waitFor([&] { return streamButton(first)->text() == QLatin1String("1 watcher(s)"); }, 15000));
    NdiServiceItem* const late = ndiRow();
    EXPECT_EQ(streamButton(late)->activatedStateId(), 1);
    EXPECT_EQ(streamButton(late)->text(), QStringLiteral("1 watcher(s)"));
    late->transToEditForm();
    EXPECT_FALSE(late->isEditForm());
    hover(first, false);
    hover(second, true);
    click(streamButton(second));
    ASSERT_TRUE(waitFor([&] { return streamButton(first)->activatedStateId() == 0; }));
    EXPECT_EQ(streamButton(late)->activatedStateId(), 0);
    EXPECT_TRUE(waitFor([&] { return streamButton(first)->text() == QLatin1String("Stream"); }));
}

} // namespace rtmp_rows_test
