# The conversation pane's input: the multi-line text edit that sends on Enter and the bar with its send button,
# with the pictures of the pane (made by chat/images/make_chat_images.py), which its widgets register themselves.
qt5_add_resources(vz_ui_im_chat_images ${CMAKE_CURRENT_SOURCE_DIR}/chat/images/chat_images.qrc)
set_source_files_properties(${vz_ui_im_chat_images} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
vz_add_library(vz_ui_im_chat_input
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_images.h ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_images.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_text_edit.h ${CMAKE_CURRENT_SOURCE_DIR}/chat/chat_text_edit.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/chat/send_text_message.h ${CMAKE_CURRENT_SOURCE_DIR}/chat/send_text_message.cpp
        ${vz_ui_im_chat_images}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_iconed_button vz_ui_controls vz_ui_common_helpers vz_ui_fonts vz_ui_helpers vz_ui_types)
