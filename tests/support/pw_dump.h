#pragma once

// What any client of the PipeWire daemon in force sees of a node, read with pw-dump.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QStringList>

#include <string>

namespace test_support {

// The properties of the node with that node.name; empty when it is not listed (or pw-dump did not answer).
inline QJsonObject listedNodeProperties(std::string const& nodeName)
{
    QProcess dump;
    dump.start("pw-dump", QStringList());
    if (!dump.waitForFinished(10000))
        return {};
    QJsonArray const objects = QJsonDocument::fromJson(dump.readAllStandardOutput()).array();
    for (QJsonValue const& value : objects) {
        QJsonObject const props = value.toObject().value("info").toObject().value("props").toObject();
        if (value.toObject().value("type").toString() == "PipeWire:Interface:Node" &&
            props.value("node.name").toString().toStdString() == nodeName)
            return props;
    }
    return {};
}

} // namespace test_support
