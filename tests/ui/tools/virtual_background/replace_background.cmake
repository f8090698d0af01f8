# The full "Replace Background" panel on a real engine root without matting weights over real background folders:
# its presenter's mirror of the selected layer and its requests, the body's check boxes, reveals and chroma-key
# parts (also with chroma key disabled for the build), the panel keying a green-screen layer, and its pictures in
# both themes at 100 % and at 200 %.
set(vz_vb_panel_test_libs vz_ui_tools_vb_panel vz_ui_tools_vb_panel_presenter vz_ui_tools_vb_preview
    vz_ui_tools_vb_chromakey_settings vz_ui_tools_vb_portrait_matting_settings vz_ui_tools_vb_hsl_editor
    vz_ui_tools_common vz_ui_combo_box vz_ui_combo_box_list vz_ui_sliders vz_ui_popups vz_ui_svg_icon
    vz_ui_svg_icon_object vz_ui_common_helpers vz_ui_scrolling vz_ui_widget_effects vz_resources_images
    vz_chromakey ${vz_vb_dialog_libs})
vz_add_test(ui_tools_vb_panel_presenter_test
    SOURCES ${vz_vb_interface_start} replace_background_fixture.h replace_background_presenter_test.cpp
    LIBS ${vz_vb_panel_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_panel_test
    SOURCES ${vz_vb_interface_start} replace_background_fixture.h replace_background_panel_test.cpp
    LIBS ${vz_vb_panel_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_panel_hidden_chromakey_test
    SOURCES replace_background_fixture.h replace_background_hidden_chromakey_test.cpp
    LIBS ${vz_vb_panel_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_panel_pictures_100_test
    SOURCES ${vz_vb_interface_start} replace_background_fixture.h replace_background_pictures.h
        replace_background_pictures_100_test.cpp
    LIBS ${vz_vb_panel_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_panel_pictures_200_test
    SOURCES ${vz_vb_interface_start} replace_background_fixture.h replace_background_pictures.h
        replace_background_pictures_200_test.cpp
    LIBS ${vz_vb_panel_test_libs}
    ENV QT_FONT_DPI=144)
