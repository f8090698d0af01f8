# The HSL keying block: three channel strips with a trapezoid key curve each (the hue strip scrolls its scale so that
# a range around 0/360 degrees shows in one piece), the spill switch and the shrink slider.
set(vz_vb_hsl_here ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_tools_vb_hsl_editor
    SOURCES ${vz_vb_hsl_here}/settings.h ${vz_vb_hsl_here}/curve.h ${vz_vb_hsl_here}/curve.cpp
        ${vz_vb_hsl_here}/channels.h ${vz_vb_hsl_here}/channels.cpp ${vz_vb_hsl_here}/algorithm_settings.h
        ${vz_vb_hsl_here}/algorithm_settings.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_tools_common vz_ui_check_box vz_ui_pointing_tool_tip vz_ui_controls vz_ui_common_helpers
        vz_ui_helpers vz_ui_types)
