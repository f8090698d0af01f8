# The state database's SQLite connection, checked against files the sqlite3 tool reads and makes.
vz_add_test(sqlite_connection_test
    SOURCES sqlite_connection_test.cpp
    LIBS vz_sqlite vz_misc vz_log Qt5::Core)

# Waits of the busy policy: a second connection holds the file's lock, on this thread and on another one, and
# several threads share one connection.
vz_add_test(sqlite_connection_busy_test CONCURRENCY
    SOURCES sqlite_connection_busy_test.cpp
    LIBS vz_sqlite vz_misc vz_log Qt5::Core Threads::Threads)
