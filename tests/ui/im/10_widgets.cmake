# The messaging window's small widgets on a real application object, with animations on the test's clock: the
# banner's slides, the spinner's turn and the line edit's check announcements; and pictures of their states in
# both themes at 100 % and at 200 %.
set(vz_ui_im_widgets_test_libs vz_ui_im_widgets vz_ui_line_edit vz_ui_controls vz_ui_application vz_ui_theme
    vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_common vz_ui_helpers vz_ui_types vz_resources_themes
    vz_resources_fonts vz_resources_images vz_test_support Qt5::Widgets Qt5::Test)
vz_add_test(ui_im_small_widgets_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp widgets/small_widgets_test.cpp
    LIBS ${vz_ui_im_widgets_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_small_widgets_pictures_100_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
        widgets/small_widgets_pictures.h widgets/small_widgets_pictures_100_test.cpp
    LIBS ${vz_ui_im_widgets_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_small_widgets_pictures_200_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
        widgets/small_widgets_pictures.h widgets/small_widgets_pictures_200_test.cpp
    LIBS ${vz_ui_im_widgets_test_libs}
    ENV QT_FONT_DPI=144)
