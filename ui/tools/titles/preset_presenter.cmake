# The title editor's presenter: one title of a lower third object, through the Objects facade, over the editor's
# interface.
vz_add_library(vz_ui_tools_titles_preset_presenter
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/thumbnail.h ${CMAKE_CURRENT_SOURCE_DIR}/i_preset_view.h
        ${CMAKE_CURRENT_SOURCE_DIR}/preset_presenter.h ${CMAKE_CURRENT_SOURCE_DIR}/preset_presenter.cpp
    PUBLIC Qt5::Core Qt5::Gui
    PRIVATE vz_facades)
