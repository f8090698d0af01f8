# What both SQLite connections share, on real files: the busy retry against a file another handle holds locked,
# the integrity check on sound and damaged files, savepoints kept and undone.
find_package(SQLite3 REQUIRED)

vz_add_test(sqlite_common_busy_retry_test CONCURRENCY
    SOURCES busy_retry_test.cpp
    LIBS vz_sqlite_common SQLite::SQLite3 Threads::Threads)

vz_add_test(sqlite_common_integrity_check_test
    SOURCES integrity_check_test.cpp
    LIBS vz_sqlite_common SQLite::SQLite3 Qt5::Core)

vz_add_test(sqlite_common_savepoint_test
    SOURCES savepoint_test.cpp
    LIBS vz_sqlite_common SQLite::SQLite3 Qt5::Core)
