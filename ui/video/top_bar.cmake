# The lite layout's bar above the live picture: the tool tabs of the scene being edited with their check marks,
# the draw-tool menu, the balloons that edit the selected layer, the quality item and the full-screen button.
set(vz_top_bar_dir ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_video_top_bar
    SOURCES ${vz_top_bar_dir}/top_bar.h ${vz_top_bar_dir}/top_bar.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_ui_video_extras vz_ui_video_ballooned vz_ui_popups vz_ui_crop_presentation vz_ui_main_menu
        vz_ui_tabs vz_ui_menu vz_ui_common_helpers vz_ui_application
        vz_ui_theme vz_ui_common vz_ui_types vz_feature)
