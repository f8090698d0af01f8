# The page on which the user chooses the selected layer's background: the image and video pages, search, the
# favourites filter, the three sections of thumbnails, and the import of the user's own pictures and movies on the
# global thread pool (a movie is checked by decoding its first frame before it is copied).
vz_add_library(vz_ui_tools_vb_selection_tab
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/background_selection_tab.h ${CMAKE_CURRENT_LIST_DIR}/background_selection_tab.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_ui_tools_vb_list_view vz_ui_tools_vb_list_model vz_ui_tools_vb_list_interfaces vz_ui_scrolling
        vz_ui_line_edit vz_ui_window_drag_handle vz_ui_iconed_button vz_ui_buttons vz_ui_controls vz_ui_common_dialogs
        vz_ui_common_helpers vz_ui_helpers vz_ui_common vz_ui_theme vz_ui_application vz_ui_types vz_facades vz_misc
        vz_platform_media_decoder Qt5::Concurrent)
