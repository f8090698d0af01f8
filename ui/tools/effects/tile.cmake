# The effect tile: thumbnail with its hover border, star, remove button and check mark, and the name renamed in
# place; and the two thumbnail sizes of the effects panel, which the store and download tiles share.
set(vz_tools_effects_tile_dir ${CMAKE_CURRENT_SOURCE_DIR})
vz_add_library(vz_ui_tools_effects_sizes
    SOURCES ${vz_tools_effects_tile_dir}/effect_thumbnail_size.h ${vz_tools_effects_tile_dir}/effect_thumbnail_size.cpp
    PUBLIC Qt5::Core
    PRIVATE vz_ui_types)
vz_add_library(vz_ui_tools_effects_tile
    SOURCES ${vz_tools_effects_tile_dir}/effect_widget.h ${vz_tools_effects_tile_dir}/effect_widget.cpp
    PUBLIC vz_ui_tools_effects_sizes Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_effects_marks vz_ui_iconed_button vz_ui_line_edit vz_ui_controls vz_ui_svg_icon vz_ui_common
        vz_ui_theme vz_ui_application vz_ui_helpers vz_ui_types)
