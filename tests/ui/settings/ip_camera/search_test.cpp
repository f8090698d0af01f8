// The editor's ONVIF search: the result list on its own, and the whole search against the fake ONVIF camera in a
// private network namespace, whose multicast Probe stays on loopback.

#include "tests/libcore/media/ip_camera/onvif/onvif_camera_peer.h"
#include "tests/support/netns.h"
#include "tests/support/test_main.h"
#include "tests/ui/settings/ip_camera/ip_camera_fixture.h"
#include "ui/controls/popup.h"

#include <QElapsedTimer>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace ip_camera_test {

using ui::settings::view::ip_camera::IPCameraList;
using ui::settings::view::ip_camera::IPCameraListItem;

class IpCameraSearch : public IpCameraWidgets
{
protected:
    // The popup's list, a window of its own outside the editor.
    static IPCameraList* results()
    {
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const list = qobject_cast<IPCameraList*>(widget))
                return list;
        return nullptr;
    }
    static bool rowShown(IPCameraList* list, char const* name)
    {
        auto* const row = list->findChild<IPCameraListItem*>(QString::fromLatin1(name));
        return row && !row->isHidden();
    }
};

// Within the window: newest first, a repeat replaces its row, at most 256 rows however many come; after it,
// reports are dropped.
TEST_F(IpCameraSearch, ListKeepsEachAddressOnceNewestFirstAndBounded)
{
    IPCameraList list;
    QSignalSpy grew(&list, &IPCameraList::sizeChanged);
    list.addCameraUrl(QStringLiteral("rtsp://early/"));
    EXPECT_TRUE(list.addresses().isEmpty()) << "no search runs";

    list.startSearch();
    EXPECT_TRUE(list.isSearching());
    EXPECT_TRUE(rowShown(&list, "searchingRow"));
    list.addCameraUrl(QStringLiteral("rtsp://a/"));
    list.addCameraUrl(QStringLiteral("rtsp://b/"));
    list.addCameraUrl(QStringLiteral("rtsp://a/"));
    settle();
    EXPECT_EQ(list.addresses(), (QStringList{"rtsp://a/", "rtsp://b/"}));
    EXPECT_EQ(list.findChildren<IPCameraListItem*>(QStringLiteral("foundAddress")).size(), 2)
        << "the replaced row is gone";

    // A hostile answer's flood.
    for (int i = 0; i < 10000; ++i)
        list.addCameraUrl(QStringLiteral("rtsp://flood/%1").arg(i));
    settle();
    EXPECT_EQ(list.addresses().size(), IPCameraList::maxRows());
    EXPECT_TRUE(list.addresses().contains(QStringLiteral("rtsp://a/")));
    list.addCameraUrl(QStringLiteral("rtsp://b/"));
    settle();
    EXPECT_EQ(list.addresses().first(), QStringLiteral("rtsp://b/")) << "a shown address still moves up";

    // A new search starts empty.
    list.startSearch();
    settle();
    EXPECT_TRUE(list.addresses().isEmpty());
    EXPECT_GT(grew.count(), 0);
}

// A search that finds nothing: "Searching..." for the window, then "No cameras found".
TEST_F(IpCameraSearch, NothingFoundShowsTheNoticeAfterTheWindow)
{
    IPCameraList list;
    QElapsedTimer clock;
    clock.start();
    list.startSearch();
    EXPECT_TRUE(rowShown(&list, "searchingRow"));
    EXPECT_FALSE(rowShown(&list, "noCamerasRow"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !list.isSearching(); }, 8000));
    EXPECT_GE(clock.elapsed(), IPCameraList::searchWindowMs - 50);
    EXPECT_FALSE(rowShown(&list, "searchingRow"));
    EXPECT_TRUE(rowShown(&list, "noCamerasRow"));
    list.addCameraUrl(QStringLiteral("rtsp://late/"));
    EXPECT_TRUE(list.addresses().isEmpty()) << "reports after the window are dropped";
}

// The search button sends the engine's Probe; the fake camera's three stream addresses come newest first, once
// each, and a click on one fills the address field, clears its mark and closes the popup.
TEST_F(IpCameraSearch, FindsTheCameraAndAClickFillsTheAddress)
{
    if (test_support::runInPrivateNetwork())
        return;
    onvif_camera_peer::OnvifCameraPeer peer;
    openEditor();
    auto* const button = part<ui::controls::IconedButton>("onvifSearch");
    ASSERT_NE(button, nullptr);
    click(button);
    IPCameraList* const list = results();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isSearching());
    EXPECT_TRUE(list->isVisible()) << "the popup opens under the address field";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return list->addresses().size() == 3; }, 4500))
        << peer.eventsText();
    settle();
    EXPECT_EQ(list->addresses(),
              (QStringList{"rtsp://127.0.0.1:554/stream/profile_3?ask=3", "rtsp://127.0.0.1:554/stream/profile_2?ask=2",
                           "rtsp://127.0.0.1:554/stream/profile_1?ask=1"}));
    EXPECT_FALSE(rowShown(list, "noCamerasRow"));

    url()->setError(true);
    IPCameraListItem* second = nullptr;
    for (IPCameraListItem* const row : list->findChildren<IPCameraListItem*>(QStringLiteral("foundAddress")))
        if (row->address().endsWith(QStringLiteral("ask=2")))
            second = row;
    ASSERT_NE(second, nullptr);
    click(second);
    settle();
    EXPECT_EQ(url()->text(), QStringLiteral("rtsp://127.0.0.1:554/stream/profile_2?ask=2"));
    EXPECT_FALSE(url()->isError());
    EXPECT_FALSE(list->isVisible()) << "the popup closed";
    // The window ends with the addresses found, no notice.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !list->isSearching(); }, 8000));
    EXPECT_FALSE(rowShown(list, "noCamerasRow"));
}

// A popup the user closed while the search runs stays closed when later addresses come; a new search opens it.
TEST_F(IpCameraSearch, AClosedPopupStaysClosedUntilTheNextSearch)
{
    // No engine search: the test hands the list its addresses, and no Probe leaves the test.
    editor = std::make_unique<Editor>(nullptr, IPCameraDescriptor());
    editor->resize(420, 560);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    auto* const button = part<ui::controls::IconedButton>("onvifSearch");
    click(button);
    IPCameraList* const list = results();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return list->isVisible(); }, 3000));
    list->window()->hide();
    list->addCameraUrl(QStringLiteral("rtsp://late/"));
    settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->addresses(), QStringList{"rtsp://late/"});
    click(button);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return list->isVisible(); }, 3000));
    EXPECT_TRUE(list->addresses().isEmpty());
}

// With no camera answering the engine's Probe, the popup ends its window with "No cameras found".
TEST_F(IpCameraSearch, NoCameraAnsweringEndsWithTheNotice)
{
    if (test_support::runInPrivateNetwork())
        return;
    openEditor();
    click(part<ui::controls::IconedButton>("onvifSearch"));
    IPCameraList* const list = results();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(rowShown(list, "searchingRow"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !list->isSearching(); }, 8000));
    settle();
    EXPECT_TRUE(list->addresses().isEmpty());
    EXPECT_TRUE(rowShown(list, "noCamerasRow"));
    EXPECT_TRUE(list->isVisible()) << "the popup stays open with the notice";
}

} // namespace ip_camera_test
