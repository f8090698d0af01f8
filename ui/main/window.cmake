# The menu bar: the application menu with Settings, Account and About, and the Help menu's two web links.
vz_add_library(vz_ui_main_menu_bar
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/menu_bar.h ${CMAKE_CURRENT_SOURCE_DIR}/menu_bar.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_dialogs vz_ui_about_dialog vz_urls vz_ui_theme vz_ui_common vz_ui_application vz_ui_translucency)

# Where a window goes so that it lies, its frame included, in the available area of a screen: the main window's
# placement, and that of the floating tool windows.
vz_add_library(vz_ui_window_placement
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_placement.h ${CMAKE_CURRENT_SOURCE_DIR}/window_placement.cpp
    PUBLIC Qt5::Core)

# The whole main window around the dialog host of vz_ui_main: the menu bar and header rows, the main widget and the
# profile view as its pages, the information panel's presenter, the quit shortcut, the engine's rendering switch
# and the state kept between runs, and the window's placement within the available area of its screen.
vz_add_library(vz_ui_main_window
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/main_window_impl.cpp
    PUBLIC vz_ui_main Qt5::Core Qt5::Widgets
    PRIVATE vz_facades vz_ui_window_placement vz_ui_main_menu_bar vz_ui_main_header vz_ui_main_layouts vz_ui_profile vz_ui_shortcuts vz_ui_application
        vz_ui_theme vz_ui_common vz_ui_app_settings vz_ui_introduction vz_ui_common_dialogs vz_ui_dialogs vz_ui_types
        vz_core_root vz_virtual_device vz_metrics vz_urls vz_web_api vz_feature vz_ui_video_overlay)
# The sign-up dialog the window opens while the account is signed out.
target_link_libraries(vz_ui_main_window PRIVATE vz_ui_sign_up_dialog)
# The sign-in dialog the window opens.
target_link_libraries(vz_ui_main_window PRIVATE vz_ui_login_dialog)
