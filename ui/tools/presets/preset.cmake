# The preset widget: one scene's header, preview buttons and rows, the passive view of the preset presenter. It
# stands on the header and the row widgets of the fragments before this one.
vz_add_library(vz_ui_presets_preset
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/video_preset.h ${CMAKE_CURRENT_LIST_DIR}/video_preset.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_presets_presenter vz_ui_presets_header vz_ui_presets_items vz_ui_drag_and_drop vz_ui_scrolling
        vz_ui_buttons vz_ui_controls vz_ui_application vz_ui_theme vz_ui_types vz_box vz_layer vz_objects)
