# The messaging window: its controller (made by the whole program when messaging is on, with the window made on
# first need), and the main widget it holds, which places the contact list, the chat column with its panels and the
# messaging dialogs.
vz_add_library(vz_ui_im_main_widget
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/main_widget/main_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/main_widget/main_widget.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_im_contact_list vz_ui_im_video_preview vz_ui_im_fullscreen vz_ui_im_chat vz_ui_im_chat_input vz_ui_im_top_panel vz_ui_im_contact_bar
        vz_ui_im_contact_book vz_ui_im_contacts vz_ui_im_dialogs vz_ui_im_notifications vz_ui_im_widgets
        vz_ui_common vz_ui_dialogs vz_ui_types vz_ui_application vz_facades vz_im vz_log)
vz_add_library(vz_ui_im_window
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/im_window.h ${CMAKE_CURRENT_SOURCE_DIR}/im_window.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_im_main_widget vz_ui_window vz_ui_controls vz_ui_app_settings vz_facades)
# The whole program makes the window's controller and the incoming-call popups when messaging is on.
target_link_libraries(vz_ui_application_assembly PRIVATE vz_ui_im_window vz_ui_im_incoming_calls)
