# The preset's header row with its menu, the layout strip shown in scene menus, and the builder that runs a
# scene's create-source menu and puts the chosen sources on a layer.
vz_add_library(vz_ui_presets_header
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/types_layer_panel.h ${CMAKE_CURRENT_SOURCE_DIR}/types_layer_panel.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/video_box_menu_builder.h ${CMAKE_CURRENT_SOURCE_DIR}/video_box_menu_builder.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/video_preset_header.h ${CMAKE_CURRENT_SOURCE_DIR}/video_preset_header.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_ui_project vz_ui_source_menu vz_ui_dialogs_trans vz_ui_menu vz_ui_iconed_button vz_ui_line_edit vz_ui_controls
        vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types vz_feature vz_metrics vz_log vz_box
        vz_box_collection vz_layer vz_player vz_playlist vz_source_info vz_transition)
