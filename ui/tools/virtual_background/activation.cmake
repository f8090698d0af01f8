# Switching a layer's background replacement on and off: the candidates the activator tries, the route by which a
# refusal for missing components reaches the user, the presenter of the on/off switch and the switch itself; and the
# report of a matting engine that could not be made.
set(vz_vb_here ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_tools_vb_activation
    SOURCES ${vz_vb_here}/i_error_router.h ${vz_vb_here}/error_router.h ${vz_vb_here}/error_router.cpp
        ${vz_vb_here}/activate_config.h ${vz_vb_here}/i_enabled_view.h
        ${vz_vb_here}/virtual_background_activator.h ${vz_vb_here}/virtual_background_activator.cpp
        ${vz_vb_here}/replace_background_enabled_presenter.h ${vz_vb_here}/replace_background_enabled_presenter.cpp
        ${vz_vb_here}/engine_initialization_error_shower.h ${vz_vb_here}/engine_initialization_error_shower.cpp
    PUBLIC vz_facades Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_scene_watchers vz_ui_common_dialogs vz_urls vz_misc)
vz_add_library(vz_ui_tools_vb_enabled_view
    SOURCES ${vz_vb_here}/i_enabled_view.h ${vz_vb_here}/enabled_view_checkbox.h ${vz_vb_here}/enabled_view_checkbox.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_check_box vz_ui_busy vz_ui_types)
