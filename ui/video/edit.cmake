# The edit view: the renderer of the scene being edited with its mouse and drop layers and its add-source mark, the
# card round it with the close and "Trans" buttons, and the compact layout's backdrop that centres the card.
set(vz_edit_dir ${CMAKE_CURRENT_LIST_DIR})
qt5_add_resources(vz_edit_resources ${vz_edit_dir}/edit_resources/edit_view.qrc)
vz_add_library(vz_ui_video_edit
    SOURCES ${vz_edit_dir}/edit_box_renderer.h ${vz_edit_dir}/edit_box_renderer.cpp
        ${vz_edit_dir}/edit_box_controls.h ${vz_edit_dir}/edit_box_controls.cpp
        ${vz_edit_dir}/edit_box.h ${vz_edit_dir}/edit_box_p.h ${vz_edit_dir}/edit_box.cpp ${vz_edit_resources}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_ui_video_live_geometry vz_ui_video_overlays vz_ui_video_layer_controls_manager
        vz_ui_source_menu vz_ui_video_playlist
        vz_ui_video_playlist_menu vz_ui_controls
        vz_ui_buttons vz_ui_labels vz_ui_menu
        vz_ui_fonts vz_ui_shadows vz_ui_helpers vz_ui_types vz_ui_common vz_core_root vz_box_collection vz_box
        vz_layer vz_player vz_playlist vz_object_controller vz_mouse_manager vz_effects_explorer vz_video)
