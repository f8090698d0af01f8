# The full "Replace Background" panel: its presenter over the selected layer's virtual background, chroma key and
# portrait-matting effect; the body with the blur and green-screen boxes, the set-up row and the advanced settings;
# the header with the switch and the close button; and the panel that holds them in its scroll area.
set(vz_vb_panel_here ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_tools_vb_panel_presenter
    SOURCES ${vz_vb_panel_here}/i_replace_background_view.h ${vz_vb_panel_here}/replace_background_presenter.h
        ${vz_vb_panel_here}/replace_background_presenter.cpp
    PUBLIC vz_facades Qt5::Core Qt5::Gui
    PRIVATE vz_ui_tools_vb_preview_presenter vz_ui_tools_vb_activation vz_misc)
vz_add_library(vz_ui_tools_vb_panel
    SOURCES ${vz_vb_panel_here}/replace_background_widget.h ${vz_vb_panel_here}/replace_background_widget.cpp
        ${vz_vb_panel_here}/replace_background_header.h ${vz_vb_panel_here}/replace_background_header.cpp
        ${vz_vb_panel_here}/replace_background.h ${vz_vb_panel_here}/replace_background.cpp
    PUBLIC vz_ui_tools_vb_panel_presenter Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_tools_vb_selection_tab vz_ui_tools_vb_activation vz_ui_tools_vb_enabled_view vz_ui_tools_vb_preview
        vz_ui_tools_vb_chromakey_settings vz_ui_tools_vb_portrait_matting_settings vz_ui_tools_common
        vz_ui_check_box vz_ui_buttons vz_ui_controls vz_ui_scrolling vz_ui_widget_effects vz_ui_scene_watchers
        vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types vz_feature)
