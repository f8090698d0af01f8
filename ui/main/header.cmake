# The window header row with its buttons and menus, and the information panel it carries: the alert button with
# the strip of frame rate, CPU and memory, and the presenter that feeds them from the engine.
vz_add_library(vz_ui_main_header
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_header.h ${CMAKE_CURRENT_SOURCE_DIR}/window_header.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/info_panel_view.h ${CMAKE_CURRENT_SOURCE_DIR}/info_panel_view.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/info_panel_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/info_panel_widget.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/info_panel_presenter.h ${CMAKE_CURRENT_SOURCE_DIR}/info_panel_presenter.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_labels
    PRIVATE vz_facades vz_ui_header_views vz_ui_controls vz_ui_menu vz_ui_theme vz_ui_common vz_ui_svg_icon_object
        vz_ui_application vz_ui_helpers vz_ui_common_helpers vz_ui_types vz_ui_main_menu vz_feature vz_core_root
        vz_broadcast_manager vz_telemetry)
