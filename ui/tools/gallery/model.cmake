# The gallery's model: the media manager over the gallery's albums, with its window of loaded thumbnails, its
# filters, new-file marks and deletions, and the clock the gallery's animations run on.
vz_add_library(vz_ui_gallery_model
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/media_info.h ${CMAKE_CURRENT_SOURCE_DIR}/media_info.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/media_manager.h ${CMAKE_CURRENT_SOURCE_DIR}/media_manager.cpp
    PUBLIC vz_ui_app_settings Qt5::Core Qt5::Gui
    PRIVATE vz_facades vz_ui_common_dialogs vz_ui_helpers vz_misc vz_log)
# The gallery's tiles of files and albums, the context their panel shares with them (sizes, badges, the loading
# spinner) and the ring layout that places a fixed set of file tiles over any number of files.
vz_add_library(vz_ui_gallery_previews
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shared_preview_context.h ${CMAKE_CURRENT_SOURCE_DIR}/shared_preview_context.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/ring_layout.h ${CMAKE_CURRENT_SOURCE_DIR}/ring_layout.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/media_preview.h ${CMAKE_CURRENT_SOURCE_DIR}/media_preview.cpp
    PUBLIC vz_ui_gallery_model vz_ui_controls vz_ui_text_edits Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_iconed_button vz_ui_svg_icon_object vz_ui_new_item_notification vz_ui_text_renderers vz_ui_common
        vz_ui_fonts vz_ui_helpers vz_ui_types)
