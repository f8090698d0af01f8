# A plain timing program: the conversation view wheel-scrolled through 100,000 messages against a word-wrapping
# QListView over the same texts, and the contact list re-sorted by 1,000 new messages against a sort proxy over a
# QStandardItemModel.
add_executable(vz_chat_bench ${CMAKE_CURRENT_LIST_DIR}/chat_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/elapsed.h
    ${CMAKE_CURRENT_LIST_DIR}/percentile.h ${CMAKE_CURRENT_LIST_DIR}/run_until.h
    ${CMAKE_CURRENT_LIST_DIR}/temporary_home.h)
target_compile_definitions(vz_chat_bench PRIVATE VZ_BENCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(vz_chat_bench PRIVATE vz_base vz_misc vz_log Qt5::Widgets)
