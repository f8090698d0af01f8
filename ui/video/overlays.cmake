# The overlays over a scene picture: the mouse area that hands the pointer to the engine's mouse manager, the drop
# area with its drop menu and layer tint, and the live controls that lay them over the live picture with the
# add-source marks, the posters, the snapshot hook, the context menu and the layer clipboard.
set(vz_overlays_dir ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_video_overlays
    SOURCES ${vz_overlays_dir}/mouse_area.h ${vz_overlays_dir}/mouse_area.cpp
        ${vz_overlays_dir}/layer_illumination.h ${vz_overlays_dir}/layer_illumination.cpp
        ${vz_overlays_dir}/drop_menu.h ${vz_overlays_dir}/drop_menu.cpp
        ${vz_overlays_dir}/drop_area.h ${vz_overlays_dir}/drop_area.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_application vz_ui_helpers vz_ui_common_helpers vz_ui_menu vz_effects_explorer vz_feature vz_misc
        vz_object_controller vz_player vz_playlist)
