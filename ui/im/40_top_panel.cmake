# The strip above the conversation: the contact's name, its presence or call time, the call button and the
# contact menu, with their icons (written by top_panel/panel_images/make_top_panel_icons.py).
qt5_add_resources(vz_ui_im_top_panel_images ${CMAKE_CURRENT_SOURCE_DIR}/top_panel/panel_images/top_panel_images.qrc)
set_source_files_properties(${vz_ui_im_top_panel_images} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
vz_add_library(vz_ui_im_top_panel
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/top_panel/top_panel_widget.h
        ${CMAKE_CURRENT_SOURCE_DIR}/top_panel/top_panel_widget.cpp ${vz_ui_im_top_panel_images}
    PUBLIC vz_facades Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_im_outside_text
        vz_ui_im_widgets vz_ui_iconed_button vz_ui_popups vz_ui_controls vz_ui_common vz_ui_fonts vz_ui_helpers
        vz_im)
