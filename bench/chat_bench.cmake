# A plain timing program: the conversation view wheel-scrolled through 100,000 messages against a word-wrapping
# QListView over the same texts, and the contact list re-sorted by 1,000 new messages against a sort proxy over a
# QStandardItemModel; the contact list's engine is signed in to the test stand-ins.
add_executable(vz_chat_bench ${CMAKE_CURRENT_LIST_DIR}/chat_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/elapsed.h
    ${CMAKE_CURRENT_LIST_DIR}/percentile.h ${CMAKE_CURRENT_LIST_DIR}/run_until.h
    ${CMAKE_CURRENT_LIST_DIR}/temporary_home.h)
target_compile_definitions(vz_chat_bench PRIVATE VZ_BENCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(vz_chat_bench PRIVATE vz_base vz_ui_im_chat vz_ui_im_contacts vz_test_im_fixture vz_ui_application vz_ui_theme
    vz_ui_common vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_controls vz_ui_helpers vz_ui_types vz_resources_themes
    vz_resources_legacy_icons vz_resources_fonts vz_resources_images vz_misc vz_log Qt5::Widgets)
