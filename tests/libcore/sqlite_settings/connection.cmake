# The settings store's SQLite connection, checked against files the sqlite3 tool reads and makes.
find_package(SQLite3 REQUIRED)

vz_add_test(rsqlite_connection_test
    SOURCES connection_test.cpp
    LIBS vz_rsqlite SQLite::SQLite3 Qt5::Core)

# A second handle on another thread holds the file's lock while the connection's retries wait for it.
vz_add_test(rsqlite_connection_busy_test CONCURRENCY
    SOURCES connection_busy_test.cpp
    LIBS vz_rsqlite SQLite::SQLite3 Qt5::Core Threads::Threads)
