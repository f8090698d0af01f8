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

#if defined(__clang__)
// Clang loads a precompiled header lazily, at little cost for its size, so that with it the header also holds what
// many test files include besides (a unity batch of widget tests compiles in two thirds of the time). QTest stays
// out: what it declares depends on QT_WIDGETS_LIB, which only the widget tests define.
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#endif
