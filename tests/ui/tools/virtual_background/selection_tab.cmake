# The background selection tab on a real engine root without matting weights, over background folders of the test's
# data home and the web API stand-in: its pages, filter, search and import (on the thread pool, with large, many and
# unusable files, and the warning dialog naming those); pictures in both themes at 100 % and 200 %; the add button's
# own file dialog under X.
set(vz_vb_selection_tab_test_libs vz_ui_tools_vb_selection_tab vz_ui_tools_vb_list_view vz_ui_tools_vb_list_model
    vz_ui_tools_vb_thumbnails vz_ui_tools_vb_list_interfaces vz_ui_scrolling vz_ui_flow_layouts vz_ui_progress
    vz_ui_popups vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_tools_common ${vz_vb_dialog_libs} vz_resources_images
    vz_platform_media_decoder)
vz_add_test(ui_tools_vb_selection_tab_test TIMEOUT 120
    SOURCES ${vz_vb_interface_start} ${PROJECT_SOURCE_DIR}/tests/core/facade/backgrounds_fixture.h
        counting_router.h selection_tab_fixture.h selection_tab_test.cpp
    LIBS ${vz_vb_selection_tab_test_libs}
    ENV QT_FONT_DPI=72)
foreach(vz_vb_scale 100 200)
    math(EXPR vz_vb_dpi "72 * ${vz_vb_scale} / 100")
    vz_add_test(ui_tools_vb_selection_tab_pictures_${vz_vb_scale}_test
        SOURCES ${vz_vb_interface_start} ${PROJECT_SOURCE_DIR}/tests/core/facade/backgrounds_fixture.h
            counting_router.h selection_tab_fixture.h selection_tab_pictures.h
            selection_tab_pictures_${vz_vb_scale}_test.cpp
        LIBS ${vz_vb_selection_tab_test_libs}
        ENV QT_FONT_DPI=${vz_vb_dpi})
endforeach()
vz_add_test(ui_tools_vb_selection_tab_dialog_test
    SOURCES ${vz_vb_interface_start} ${PROJECT_SOURCE_DIR}/tests/core/facade/backgrounds_fixture.h
        ${PROJECT_SOURCE_DIR}/tests/ui/file_dialog_answer.h counting_router.h selection_tab_fixture.h
        selection_tab_dialog_test.cpp
    LIBS ${vz_vb_selection_tab_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
