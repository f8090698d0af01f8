# The chat's rows: the text helpers' tables, the call, date and text items' measures and pictures, the bounded
# cache of items and sizes, and the delegate's selection, copying, links and cursor in a list view set up as the
# chat's, with a real application object for fonts and icons. At 72 DPI a design point is a pixel.
set(vz_ui_im_messages_test_libs vz_ui_im_messages vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon
    vz_ui_svg_icon_object vz_ui_fonts vz_ui_helpers vz_ui_types vz_resources_themes vz_resources_legacy_icons
    vz_resources_fonts vz_test_support Qt5::Widgets Qt5::Test)
set(vz_ui_im_messages_test_start ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp)
vz_add_test(ui_im_messages_test
    SOURCES ${vz_ui_im_messages_test_start} messages/chat_rows_fixture.h messages/message_helper_test.cpp
        messages/message_items_test.cpp messages/message_delegate_test.cpp
    LIBS ${vz_ui_im_messages_test_libs}
    MOC
    ENV QT_FONT_DPI=72)
# Pictures of the rows in both themes at 100 % and 200 %.
vz_add_test(ui_im_messages_pictures_100_test
    SOURCES ${vz_ui_im_messages_test_start} messages/message_pictures.h messages/message_pictures_100_test.cpp
    LIBS ${vz_ui_im_messages_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_messages_pictures_200_test
    SOURCES ${vz_ui_im_messages_test_start} messages/message_pictures_200_test.cpp
    LIBS ${vz_ui_im_messages_test_libs}
    ENV QT_FONT_DPI=144)
# On an X display of its own: copied rows read by xclip, with the senders' names from an engine signed in to the
# stand-ins, and links and selected text dragged with xdotool's pointer to a window that takes text.
vz_add_test(ui_im_messages_x11_test XVFB
    SOURCES ${vz_ui_im_messages_test_start} messages/message_x11_test.cpp
    LIBS ${vz_ui_im_messages_test_libs} vz_test_im_fixture
    ENV QT_FONT_DPI=72)
