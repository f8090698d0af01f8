# The gallery's model: the media manager over the gallery's albums, with its window of loaded thumbnails, its
# filters, new-file marks and deletions, and the clock the gallery's animations run on.
vz_add_library(vz_ui_gallery_model
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/media_info.h ${CMAKE_CURRENT_SOURCE_DIR}/media_info.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/media_manager.h ${CMAKE_CURRENT_SOURCE_DIR}/media_manager.cpp
    PUBLIC vz_ui_app_settings Qt5::Core Qt5::Gui
    PRIVATE vz_facades vz_ui_common_dialogs vz_ui_helpers vz_misc vz_log)
