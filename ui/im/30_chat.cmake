# The conversation pane's input: the multi-line text edit that sends on Enter and the bar with its send button,
# with the pictures of the pane (made by chat/images/make_chat_images.py), which its widgets register themselves.
qt5_add_resources(vz_ui_im_chat_pane_images ${CMAKE_CURRENT_SOURCE_DIR}/chat/images/chat_pane_images.qrc)
set_source_files_properties(${vz_ui_im_chat_pane_images} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
vz_add_library(vz_ui_im_chat_input
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_images.h ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_images.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_text_edit.h ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_text_edit.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/chat/send_text_message.h ${CMAKE_CURRENT_SOURCE_DIR}/chat/send_text_message.cpp
        ${vz_ui_im_chat_pane_images}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_iconed_button vz_ui_controls vz_ui_common_helpers vz_ui_fonts vz_ui_helpers vz_ui_types)

# The conversation itself: the model of its rows with their date rows, the view that pages back through the
# history and reports what was read, and the pane around them with its notice banner, the buttons that answer a
# contact request or unblock, and the overlays for no chosen contact and an empty contact list.
vz_add_library(vz_ui_im_chat
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_model.h ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_model.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_view.h ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_view.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_area.h ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_area.cpp
    PUBLIC vz_ui_im_chat_input vz_im Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_im_outside_text
        vz_ui_im_messages vz_ui_im_widgets vz_facades vz_ui_buttons vz_ui_controls vz_ui_common_helpers
        vz_ui_common vz_ui_fonts vz_ui_helpers vz_ui_types)
