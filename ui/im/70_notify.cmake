# The incoming-call popup and the message notifications.

# The window that rings while a contact calls, with its icons (written by call_images/make_call_icons.py), which
# its widgets register themselves.
qt5_add_resources(vz_ui_im_call_images ${CMAKE_CURRENT_SOURCE_DIR}/incoming_call/call_images/call_images.qrc)
set_source_files_properties(${vz_ui_im_call_images} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
vz_add_library(vz_ui_im_incoming_call
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/incoming_call/call_images.h
        ${CMAKE_CURRENT_SOURCE_DIR}/incoming_call/call_images.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/incoming_call/call_animation.h
        ${CMAKE_CURRENT_SOURCE_DIR}/incoming_call/call_animation.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/incoming_call/incoming_call_widget.h
        ${CMAKE_CURRENT_SOURCE_DIR}/incoming_call/incoming_call_widget.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/incoming_call/incoming_call_popup.h
        ${CMAKE_CURRENT_SOURCE_DIR}/incoming_call/incoming_call_popup.cpp
        ${vz_ui_im_call_images}
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_im_outside_text vz_ui_iconed_button vz_ui_controls vz_ui_svg_icon_object vz_ui_fonts vz_ui_helpers
        vz_ui_translucency vz_ui_types)

# The desktop notifications of messages and contact requests, and the count of unread messages for the program's
# icon.
vz_add_library(vz_ui_im_notifications
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/notifications/im_popup_notification_presenter.h
        ${CMAKE_CURRENT_SOURCE_DIR}/notifications/im_popup_notification_presenter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/notifications/im_taskbar_notification_presenter.h
        ${CMAKE_CURRENT_SOURCE_DIR}/notifications/im_taskbar_notification_presenter.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_im
    PRIVATE vz_facades vz_ui_im_contacts vz_ui_im_messages vz_ui_im_outside_text vz_ui_notifications
        vz_ui_app_settings vz_ui_types)
# The whole program makes both when messaging is on.
target_link_libraries(vz_ui_application_assembly PRIVATE vz_ui_im_notifications)
