// The Qt and standard headers most of the engine's libraries include, compiled once for all libraries that link
// Qt. Loading a precompiled header costs time of its own, growing with its size: keep to what most files use.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__clang__)
// Clang loads a precompiled header lazily, at little cost for its size: it also holds the widget headers most of the
// interface's files include.
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#endif
