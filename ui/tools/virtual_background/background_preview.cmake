# The card with the thumbnail and the name of the selected layer's background.
vz_add_library(vz_ui_tools_vb_preview
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/i_background_preview_view.h ${CMAKE_CURRENT_LIST_DIR}/background_preview.h
        ${CMAKE_CURRENT_LIST_DIR}/background_preview.cpp
    PUBLIC vz_ui_controls Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_common vz_ui_theme vz_ui_application vz_ui_helpers vz_ui_types)
# What keeps the card, and the panel's name and thumbnail, up to date with a layer's virtual background.
vz_add_library(vz_ui_tools_vb_preview_presenter
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/shown_background.h ${CMAKE_CURRENT_LIST_DIR}/shown_background.cpp
        ${CMAKE_CURRENT_LIST_DIR}/background_preview_presenter.h
        ${CMAKE_CURRENT_LIST_DIR}/background_preview_presenter.cpp
    PUBLIC Qt5::Core Qt5::Gui
    PRIVATE vz_facades)
