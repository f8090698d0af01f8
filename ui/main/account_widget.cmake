#The account control(the login face and the account button), which no window places yet.
vz_add_library(vz_ui_main_account SOURCES ${CMAKE_CURRENT_SOURCE_DIR} / account_widget.h ${CMAKE_CURRENT_SOURCE_DIR} /
               account_widget.cpp PUBLIC Qt5::Core Qt5::Widgets vz_ui_controls vz_ui_labels PRIVATE vz_facades
                   vz_ui_buttons vz_ui_svg_icon vz_ui_common vz_ui_theme vz_ui_types vz_ui_fonts vz_ui_application
                       vz_ui_helpers)
