# The overlay controls over single layers of the live view: the interface every control implements and the
# placement of a control's panel inside its layer.
set(vz_layer_controls_dir ${CMAKE_CURRENT_LIST_DIR}/layer_controls)
vz_add_library(vz_ui_video_layer_controls
    SOURCES ${vz_layer_controls_dir}/i_layer_control.h ${vz_layer_controls_dir}/placement.h
        ${vz_layer_controls_dir}/placement.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_helpers)
