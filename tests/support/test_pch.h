// The headers nearly every test file includes, compiled once for all test programs. Loading a precompiled header
// costs time of its own, growing with its size: a header only some files include does not belong here.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
