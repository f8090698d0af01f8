# The chat's top panel on an engine signed in to the stand-ins, with a real application object for the theme and
# the icons: each contact status, the connecting state, B's call, the menu and the delete question; and pictures of
# every state in both themes at 100 % and at 200 %.
set(vz_ui_im_top_panel_test_libs vz_ui_im_top_panel vz_ui_im_widgets vz_test_im_fixture vz_ui_iconed_button
    vz_ui_popups vz_ui_controls vz_ui_application vz_ui_theme vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_common
    vz_ui_helpers vz_ui_types vz_resources_themes vz_resources_fonts vz_resources_images vz_resources_legacy_icons
    vz_test_support Qt5::Widgets Qt5::Test)
vz_add_test(ui_im_top_panel_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp top_panel/top_panel_fixture.h
        top_panel/top_panel_test.cpp
    LIBS ${vz_ui_im_top_panel_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_top_panel_pictures_100_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp top_panel/top_panel_fixture.h
        top_panel/top_panel_pictures.h top_panel/top_panel_pictures_100_test.cpp
    LIBS ${vz_ui_im_top_panel_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_top_panel_pictures_200_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp top_panel/top_panel_fixture.h
        top_panel/top_panel_pictures.h top_panel/top_panel_pictures_200_test.cpp
    LIBS ${vz_ui_im_top_panel_test_libs}
    ENV QT_FONT_DPI=144)
# B's call answered by a real WebRTC peer inside a private network: the line counts seconds, then shows the end;
# pictures of both lines in both themes at 100 % and at 200 %.
foreach(vz_ui_im_call_scale 100 200)
    if(vz_ui_im_call_scale EQUAL 100)
        set(vz_ui_im_call_dpi 72)
    else()
        set(vz_ui_im_call_dpi 144)
    endif()
    vz_add_test(ui_im_top_panel_call_${vz_ui_im_call_scale}_test
        SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp top_panel/top_panel_fixture.h
            top_panel/top_panel_call.h top_panel/top_panel_call_${vz_ui_im_call_scale}_test.cpp
        LIBS ${vz_ui_im_top_panel_test_libs}
        DEPENDS vezmora-p2p
        ENV QT_FONT_DPI=${vz_ui_im_call_dpi})
endforeach()
