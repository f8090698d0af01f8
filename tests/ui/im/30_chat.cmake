# The conversation pane: the input bar with its text edit, the model's rows and date rows, the view's paging and
# read reports, and the pane's banner, buttons and overlays, alone and over a signed-in engine, with pictures of
# each state in both themes at 100 % and 200 %.
set(vz_ui_im_chat_test_libs vz_ui_im_chat vz_ui_im_chat_input vz_ui_im_messages vz_ui_buttons vz_ui_controls
    vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon vz_ui_helpers vz_ui_types vz_resources_themes
    vz_resources_fonts vz_resources_legacy_icons vz_test_support Qt5::Widgets Qt5::Test)
set(vz_ui_im_chat_test_start ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp)
vz_add_test(ui_im_chat_input_test
    SOURCES ${vz_ui_im_chat_test_start} chat/chat_input_test.cpp
    LIBS ${vz_ui_im_chat_test_libs}
    ENV QT_FONT_DPI=72)
# Far from UTC, so that a local day and a UTC day differ.
vz_add_test(ui_im_chat_model_test
    SOURCES ${vz_ui_im_chat_test_start} chat/chat_model_test.cpp
    LIBS ${vz_ui_im_chat_test_libs}
    ENV QT_FONT_DPI=72 TZ=Pacific/Kiritimati)
vz_add_test(ui_im_chat_view_test
    SOURCES ${vz_ui_im_chat_test_start} chat/chat_rows.h chat/chat_view_test.cpp
    LIBS ${vz_ui_im_chat_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_chat_area_test
    SOURCES ${vz_ui_im_chat_test_start} chat/chat_rows.h chat/chat_area_fixture.h chat/chat_area_test.cpp
    LIBS ${vz_ui_im_chat_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_chat_area_pictures_200_test
    SOURCES ${vz_ui_im_chat_test_start} chat/chat_rows.h chat/chat_area_fixture.h chat/chat_area_pictures_200_test.cpp
    LIBS ${vz_ui_im_chat_test_libs}
    ENV QT_FONT_DPI=144)
vz_add_test(ui_im_chat_engine_test
    SOURCES ${vz_ui_im_chat_test_start} chat/chat_rows.h chat/chat_area_fixture.h chat/chat_engine_test.cpp
    LIBS ${vz_ui_im_chat_test_libs} vz_test_im_fixture
    ENV QT_FONT_DPI=72)
