#include "ui/window/base_window.h"

#include "tests/support/test_main.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The test's own client of the display. It does the part of a window manager that the header's height comes
// from: it says on the root window that frame extents are published, then publishes the extents of a window's
// frame, as a reparenting window manager does once it has framed the window.
class FrameExtentsPublisher
{
public:
    FrameExtentsPublisher() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_supported = atom("_NET_SUPPORTED");
        m_frameExtents = atom("_NET_FRAME_EXTENTS");
    }
    ~FrameExtentsPublisher() { xcb_disconnect(m_connection); }

    bool ok() const { return m_root != 0 && m_frameExtents != 0; }

    void announceSupport()
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_supported, XCB_ATOM_ATOM, 32, 1,
                            &m_frameExtents);
        xcb_aux_sync();
    }

    // left, right, top, bottom, in the property's order.
    void publish(xcb_window_t window, std::uint32_t left, std::uint32_t right, std::uint32_t top, std::uint32_t bottom)
    {
        std::uint32_t const extents[4] = {left, right, top, bottom};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_frameExtents, XCB_ATOM_CARDINAL, 32, 4,
                            extents);
        xcb_aux_sync();
    }

private:
    xcb_atom_t atom(char const* name)
    {
        xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
        if (!reply)
            return 0;
        xcb_atom_t const result = reply->atom;
        free(reply);
        return result;
    }

    void xcb_aux_sync() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_supported = 0;
    xcb_atom_t m_frameExtents = 0;
};

std::unique_ptr<FrameExtentsPublisher> publisher;

} // namespace

// Qt reads what the window manager supports when it connects, so the support is announced before the application
// object is made.
VZ_TEST_MAIN(framed_display_application)
{
    publisher = std::make_unique<FrameExtentsPublisher>();
    if (publisher->ok())
        publisher->announceSupport();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int const result = RUN_ALL_TESTS();
    publisher.reset();
    return result;
}

namespace {

TEST(BaseWindowHeader, TheHeaderHeightIsTheTopOfTheFrameTheWindowManagerDrew)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(publisher && publisher->ok());

    ui::window::BaseWindow window;
    window.setWantsLayer(true);
    window.resize(320, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // No window manager has framed the window yet.
    EXPECT_EQ(window.headerHeight(), 0);

    publisher->publish(static_cast<xcb_window_t>(window.winId()), 2, 3, 28, 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.headerHeight() == 28; }, 5000)) << window.headerHeight();

    // A window manager that changes its decoration (a new theme, say) publishes the new extents.
    publisher->publish(static_cast<xcb_window_t>(window.winId()), 1, 1, 22, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.headerHeight() == 22; }, 5000)) << window.headerHeight();
}

} // namespace
