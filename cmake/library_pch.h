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
