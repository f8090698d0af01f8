# The settings store against files the sqlite3 tool reads and makes, its recovery of damaged and foreign files,
# a writer killed in the middle of its writes, and several threads on one store.
find_package(SQLite3 REQUIRED)
set(vz_store_test_libs vz_data_storing vz_rsqlite vz_log vz_misc SQLite::SQLite3 Qt5::Core)

vz_add_test(data_storing_store_test SOURCES app_settings_test.cpp LIBS ${vz_store_test_libs})
vz_add_test(data_storing_store_recovery_test SOURCES app_settings_recovery_test.cpp LIBS ${vz_store_test_libs})
# Forks a writer and kills it: an executable of its own, so that no other test's threads exist at the fork.
vz_add_test(data_storing_store_crash_test SOURCES app_settings_crash_test.cpp LIBS ${vz_store_test_libs})
vz_add_test(data_storing_store_concurrency_test CONCURRENCY
    SOURCES app_settings_concurrency_test.cpp
    LIBS ${vz_store_test_libs} Threads::Threads)
