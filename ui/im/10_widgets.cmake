# The messaging window's small widgets: the notice banner that slides over the conversation, the busy spinner, and
# the transparent line edit of the contact forms with its optional check spinner.
vz_add_library(vz_ui_im_widgets
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/widgets/come_out_text.h ${CMAKE_CURRENT_SOURCE_DIR}/widgets/come_out_text.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/widgets/load_animation.h ${CMAKE_CURRENT_SOURCE_DIR}/widgets/load_animation.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/widgets/im_line_edit.h ${CMAKE_CURRENT_SOURCE_DIR}/widgets/im_line_edit.cpp
    PUBLIC vz_ui_line_edit Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_controls vz_ui_roll_frame vz_ui_common vz_ui_fonts vz_ui_helpers)
