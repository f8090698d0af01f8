# The effect grid with the interface's theme and real thumbnail files: the sort and the filtered collection, where
# tiles are placed and which are alive while 5,000 effects scroll past, thumbnails read once and not for tiles gone
# before their turn, pictures that do not decode, selection marks and the tiles' requests.
set(vz_tools_effects_grid_test_libs vz_ui_tools_effects_grid vz_ui_tools_effects_tile vz_ui_tools_effects_sizes
    vz_ui_tools_effects_models vz_ui_effects_thumbnails vz_ui_effects_marks vz_ui_item_grid_layouts
    vz_ui_new_item_notification vz_ui_tools_common vz_ui_buttons vz_ui_iconed_button vz_ui_line_edit
    vz_ui_drop_down_button vz_ui_controls vz_ui_popups vz_ui_common_helpers vz_ui_application vz_ui_theme vz_ui_common
    vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_helpers vz_ui_types vz_feature vz_resources_themes
    vz_resources_legacy_icons vz_resources_fonts vz_settings_types vz_log vz_test_support Qt5::Widgets Qt5::Test)
vz_add_test(ui_tools_effects_grid_test
    SOURCES marks_fixture.h thumbnail_files.h grid_fixture.h grid_test.cpp
    LIBS ${vz_tools_effects_grid_test_libs}
    ENV QT_FONT_DPI=72)
# The grid over a real engine root's catalogue through the effects manager: a rename typed on a tile reaches the
# catalogue's store, and an effect deleted while shown leaves the grid.
vz_add_test(ui_tools_effects_grid_catalog_x11_test TIMEOUT 120
    SOURCES marks_fixture.h grid_catalog_x11_test.cpp
    LIBS vz_ui_tools_effects_manager ${vz_tools_effects_grid_test_libs} vz_facades vz_core_root vz_virtual_device
        vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer vz_objects vz_object_controller
        vz_effects_stack vz_effects_model vz_effects_explorer vz_settings vz_misc
    XVFB
    ENV QT_FONT_DPI=72)
# Pictures of the tile's states and of a page of the grid in both themes, at 100 % and at 200 %.
vz_add_test(ui_tools_effects_grid_pictures_100_test
    SOURCES marks_fixture.h thumbnail_files.h grid_fixture.h grid_pictures.h grid_pictures_100_test.cpp
    LIBS ${vz_tools_effects_grid_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_grid_pictures_200_test
    SOURCES grid_pictures_200_test.cpp
    LIBS ${vz_tools_effects_grid_test_libs}
    ENV QT_FONT_DPI=144)
