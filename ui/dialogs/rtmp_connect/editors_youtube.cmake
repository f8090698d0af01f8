# The YouTube stream editor with its categories' presenter, and the thumbnail picker it embeds.
vz_add_library(vz_ui_rtmp_connect_youtube
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/thumbnail_preview.h ${CMAKE_CURRENT_SOURCE_DIR}/thumbnail_preview.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/thumbnail_editor.h ${CMAKE_CURRENT_SOURCE_DIR}/thumbnail_editor.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/youtube_edit_view.h
        ${CMAKE_CURRENT_SOURCE_DIR}/youtube_edit_widget_presenter.h
        ${CMAKE_CURRENT_SOURCE_DIR}/youtube_edit_widget_presenter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/youtube_edit_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/youtube_edit_widget.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_rtmp_connect_base
    PRIVATE vz_facades vz_ui_scrolling vz_ui_check_box vz_ui_combo_box vz_ui_dark_tooltip_icon vz_ui_iconed_button
        vz_ui_buttons vz_ui_line_edit vz_ui_text_edits vz_ui_labels vz_ui_controls vz_ui_theme vz_ui_application
        vz_ui_common_helpers vz_ui_common vz_ui_types vz_ui_helpers vz_log)
