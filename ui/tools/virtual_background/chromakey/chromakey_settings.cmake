# The chroma-key widgets: the set-up row (automatic or picked key colour, and reset) and the settings block with the
# contour blur, the algorithm chooser and the YUV-ellipsoid or HSL settings below it.
set(vz_vb_chromakey_here ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_tools_vb_chromakey_settings
    SOURCES ${vz_vb_chromakey_here}/types.h ${vz_vb_chromakey_here}/setup_control.h
        ${vz_vb_chromakey_here}/setup_control.cpp ${vz_vb_chromakey_here}/settings.h
        ${vz_vb_chromakey_here}/settings.cpp ${vz_vb_chromakey_here}/yuv_ellipsoid/settings.h
        ${vz_vb_chromakey_here}/yuv_ellipsoid/algorithm_settings.h
        ${vz_vb_chromakey_here}/yuv_ellipsoid/algorithm_settings.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_tools_vb_hsl_editor
    PRIVATE vz_ui_tools_common vz_ui_combo_box vz_ui_buttons vz_ui_controls vz_ui_common_helpers vz_ui_theme
        vz_ui_common vz_ui_helpers vz_ui_types)
