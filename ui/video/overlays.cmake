# The overlays over a scene picture: the mouse area that hands the pointer to the engine's mouse manager, the drop
# area with its drop menu and layer tint, and the live controls that lay them over the live picture with the
# add-source marks, the posters, the snapshot hook, the context menu and the layer clipboard. The overlays' icons
# (overlays_resources/, written by its make_overlay_icons.py) are compiled in.
set(vz_overlays_dir ${CMAKE_CURRENT_LIST_DIR})
qt5_add_resources(vz_overlays_resources ${vz_overlays_dir}/overlays_resources/overlays_images.qrc)
vz_add_library(vz_ui_video_overlays
    SOURCES ${vz_overlays_dir}/mouse_area.h ${vz_overlays_dir}/mouse_area.cpp
        ${vz_overlays_dir}/layer_illumination.h ${vz_overlays_dir}/layer_illumination.cpp
        ${vz_overlays_dir}/drop_menu.h ${vz_overlays_dir}/drop_menu.cpp
        ${vz_overlays_dir}/drop_area.h ${vz_overlays_dir}/drop_area.cpp
        ${vz_overlays_dir}/live_controls.h ${vz_overlays_dir}/live_controls.cpp ${vz_overlays_resources}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_ui_application vz_ui_helpers vz_ui_common_helpers vz_ui_menu vz_ui_source_menu vz_ui_svg_icon
        vz_ui_video_layer_controls_manager
        vz_ui_video_extras vz_ui_video_playlist vz_ui_video_playlist_menu vz_ui_crop_presentation
        vz_feature vz_metrics vz_settings vz_misc vz_object_controller vz_player vz_playlist vz_core_root)
