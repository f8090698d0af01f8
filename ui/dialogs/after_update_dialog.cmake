# The dialog of what is new in the installed version. Its icons are written by
# about/after_update_icons/make_icons.py.
qt5_add_resources(vz_ui_after_update_resources ${CMAKE_CURRENT_SOURCE_DIR}/about/after_update_icons/after_update_icons.qrc)
vz_add_library(vz_ui_after_update_dialog
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/after_update_dialog.h ${CMAKE_CURRENT_SOURCE_DIR}/after_update_dialog.cpp
        ${vz_ui_after_update_resources}
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_dialogs
    PRIVATE vz_ui_buttons vz_ui_iconed_button vz_ui_controls vz_ui_scrolling vz_ui_common vz_ui_types vz_ui_fonts
        vz_urls vz_misc)
