# The messaging window on the signed-in engine: its controller (the sign-in first, the account details, the geometry
# and the collapsed list across a restart, Escape, a sign-out, the lost connection) and its main widget (a chat
# opened by a click, sending, the order of the list, the handle, the dialogs, the call button); pictures of the
# window's states in both themes at 100 % and 200 %.
set(vz_ui_im_window_test_libs vz_test_im_fixture vz_ui_im_window vz_ui_im_main_widget vz_ui_im_contact_list vz_ui_im_video_preview
    vz_ui_im_chat vz_ui_im_chat_input vz_ui_im_top_panel vz_ui_im_contact_bar vz_ui_im_contact_book vz_ui_im_contacts
    vz_ui_im_dialogs vz_ui_im_messages vz_ui_im_widgets vz_ui_app_settings vz_ui_buttons vz_ui_controls
    vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon vz_ui_helpers vz_ui_types vz_resources_themes
    vz_resources_fonts vz_resources_legacy_icons vz_resources_images vz_test_support Qt5::Widgets Qt5::Test)
set(vz_ui_im_window_test_sources ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    window/window_fixture.h)
vz_add_test(ui_im_window_test
    SOURCES ${vz_ui_im_window_test_sources} window/window_test.cpp
    LIBS ${vz_ui_im_window_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_main_widget_test
    SOURCES ${vz_ui_im_window_test_sources} window/main_widget_test.cpp
    LIBS ${vz_ui_im_window_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_window_pictures_100_test
    SOURCES ${vz_ui_im_window_test_sources} window/window_pictures.h window/window_pictures_100_test.cpp
    LIBS ${vz_ui_im_window_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_window_pictures_200_test
    SOURCES ${vz_ui_im_window_test_sources} window/window_pictures.h window/window_pictures_200_test.cpp
    LIBS ${vz_ui_im_window_test_libs}
    ENV QT_FONT_DPI=144)
