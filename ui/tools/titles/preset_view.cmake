#The title editor : one title's theme, texts, fonts, colours, animation and hide-after time, folding to its header.
vz_add_library(vz_ui_tools_titles_preset_view SOURCES ${CMAKE_CURRENT_SOURCE_DIR} /
               preset_view.h ${CMAKE_CURRENT_SOURCE_DIR} /
               preset_view.cpp PUBLIC Qt5::Core Qt5::Widgets PRIVATE vz_ui_tools_titles_preset_presenter
                   vz_ui_tools_titles_theme_list vz_ui_tools_titles_save_dialog vz_ui_settings vz_facades)
