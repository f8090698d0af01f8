/*
 * Opens a real X window with a known title, class and process id, then takes the caption the
 * library reports for it. That caption goes back into a layer document, once as it is and once in
 * lower case, beside the name of a window that is not open. Reading the document shows which
 * application entries find their window. The window has to stay open until then, since the match
 * is made against the windows present at that time.
 */
#include "libcore/data/import/deserializer_p.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/video/source/info/application_info.h"

#include "tests/support/x_test_display.h"

#include <gtest/gtest.h>

#include <json/reader.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace application_source_test {

namespace source = core::video::source::info;

// The second argument, 0, makes the server create the atom when it does not exist yet. The reply
// is malloc memory owned by the caller; without a reply the result is XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, char const* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t const result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void setText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::string const& text)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8, std::uint32_t(text.size()), text.data());
}

// An application source is matched by the caption of a window open now; one whose window is gone is dropped and
// its neighbours keep their order.
TEST(ApplicationSource, MatchedAgainstOpenWindows)
{
    test_x11::Display x;
    ASSERT_TRUE(x.ok()) << "no X server at DISPLAY";
    xcb_window_t const window = x.createWindow(10, 10, 50, 40, 0x336699);
    std::string const title = "Slides";
    setText(x.connection(), window, atom(x.connection(), "_NET_WM_NAME"), atom(x.connection(), "UTF8_STRING"), title);
    setText(x.connection(), window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    // The length is given because the value holds two NUL-terminated parts, 5 bytes and 7 bytes,
    // 12 together. Without it the string would end after the first part.
    setText(x.connection(), window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, std::string("inst\0Viewer\0", 12));
    std::uint32_t const pid = std::uint32_t(getpid());
    xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, window, atom(x.connection(), "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    x.sync();

    auto const windows = core::misc::window::enumerate();
    auto const found =
        std::find_if(windows.begin(), windows.end(), [&](auto const& w) { return w.number == std::uint64_t(window); });
    ASSERT_NE(found, windows.end());
    QString const caption = found->caption;

    std::string const text = R"({"sources": [{"type": "image", "config": {"path": "/a.png"}},
        {"type": "application", "config": {"name": "Closed - Window"}},
        {"type": "application", "config": {"name": ")" +
                             caption.toStdString() + R"("}, "cropped_width": 0.5,
         "cropped_height": 0.5},
        {"type": "application", "config": {"name": ")" +
                             caption.toLower().toStdString() + R"("}},
        {"type": "movie", "config": {"path": "/m.mov"}}]})";
    Json::Value value;
    ASSERT_TRUE(Json::Reader().parse(text, value));
    auto const layer = core::data::jsonToLayer(value);
    // Five entries go in and three come out: the caption in lower case finds no window either, so
    // the comparison minds the case.
    ASSERT_EQ(layer.sources.size(), 3u);
    EXPECT_EQ(layer.sources[0].info->type(), source::Type::Image);
    ASSERT_EQ(layer.sources[1].info->type(), source::Type::Application);
    auto const& application = static_cast<source::ApplicationInfo const&>(*layer.sources[1].info);
    EXPECT_EQ(application.window(), std::uint64_t(window));
    EXPECT_FALSE(application.isCapturedByArea());
    EXPECT_EQ(application.cropInfo()->croppedRect(), QRectF(0, 0, 0.5, 0.5));
    EXPECT_EQ(layer.sources[2].info->type(), source::Type::Movie);
    x.destroy(window);
}

} // namespace application_source_test
