# The chat's rows: the row types the chat model hands out, the items that measure and paint text, call and date
# rows (with their call icons, written by messages/chat_images/make_chat_icons.py), the cache of items and sizes,
# the shared text helpers (message text, links, fonts) and the delegate that routes the view's painting, mouse
# and copying to the items.
qt5_add_resources(vz_ui_im_chat_icons ${CMAKE_CURRENT_SOURCE_DIR}/messages/chat_images/chat_images.qrc)
set_source_files_properties(${vz_ui_im_chat_icons} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
vz_add_library(vz_ui_im_messages
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/message_type.h ${CMAKE_CURRENT_SOURCE_DIR}/message_type.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/message_helper.h ${CMAKE_CURRENT_SOURCE_DIR}/messages/message_helper.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/abstract_message.h
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/abstract_message.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/chat_icons.h ${CMAKE_CURRENT_SOURCE_DIR}/messages/chat_icons.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/call_message_view.h
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/call_message_view.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/date_message_view.h
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/date_message_view.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/text_message.h ${CMAKE_CURRENT_SOURCE_DIR}/messages/text_message.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/message_creator.h
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/message_creator.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/message_delegate.h
        ${CMAKE_CURRENT_SOURCE_DIR}/messages/message_delegate.cpp
        ${vz_ui_im_chat_icons}
    PUBLIC vz_facades vz_im Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_im_outside_text vz_ui_svg_icon_object vz_ui_common vz_ui_fonts vz_ui_helpers vz_ui_types)
