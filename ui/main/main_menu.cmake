# The main menu, and the controller that shows it and carries its commands out on the engine, the interface
# settings, the main window and the browser.
vz_add_library(vz_ui_main_menu
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/main_menu.h ${CMAKE_CURRENT_SOURCE_DIR}/main_menu.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/main_menu_controller.h ${CMAKE_CURRENT_SOURCE_DIR}/main_menu_controller.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_menu
    PRIVATE vz_facades vz_ui_main vz_ui_application vz_ui_settings vz_ui_shortcuts vz_ui_helpers vz_ui_about_dialog vz_ui_project vz_ui_common_dialogs vz_misc vz_feature vz_urls
        vz_core_root vz_object_controller vz_video)
