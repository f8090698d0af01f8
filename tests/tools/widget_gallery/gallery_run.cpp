/*
 * Runs the gallery program as a child process, then builds pages from the manifests and pictures
 * it left in the folder. Nothing is read until the child has ended normally with exit code 0. Each
 * failure fills error and returns an empty list, while success leaves error untouched, so callers
 * that test it must pass in an empty string.
 */
#include "tests/tools/widget_gallery/gallery_run.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace gallery_test {

namespace {

// Expects [x, y, width, height]: [10, 20, 30, 40] covers x from 10 to 39. A missing value or
// another length gives a null rectangle.
QRect rectFrom(QJsonValue const& value)
{
    QJsonArray const a = value.toArray();
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

} // namespace

QVector<Page> runGallery(QString const& theme, int scale, QString const& folder, QString* error)
{
    QString const program = qEnvironmentVariable("VZ_WIDGET_GALLERY");
    if (program.isEmpty()) {
        *error = QStringLiteral("VZ_WIDGET_GALLERY names no program");
        return {};
    }
    // Every manifest found here later becomes a page, so one left by an earlier run would be
    // counted too. The folder's whole content is lost.
    QDir(folder).removeRecursively();
    QProcess process;
    // The gallery draws on the test's own X display, as a user's desktop would show it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    // readAll() reads standard output, so merging brings the error messages into the failure texts
    // as well.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {QStringLiteral("--out"), folder, QStringLiteral("--theme"), theme,
                            QStringLiteral("--scale"), QString::number(scale)});
    bool const ended = process.waitForStarted(10000) && process.waitForFinished(45000);
    QString const output = QString::fromLocal8Bit(process.readAll());
    if (!ended) {
        process.kill();
        // kill() does not wait, so this gives the child time to be gone before process is
        // destroyed.
        process.waitForFinished(5000);
        *error = QStringLiteral("the gallery did not end in time: ") + output;
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("the gallery failed with %1: %2").arg(process.exitCode()).arg(output);
        return {};
    }

    QVector<Page> pages;
    // Sorting by name keeps the page order the same from run to run.
    for (QString const& name : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read ") + name;
            return {};
        }
        // Text that does not parse gives an empty object, hence a page without name or controls,
        // not an error.
        QJsonObject const manifest = QJsonDocument::fromJson(file.readAll()).object();
        Page page;
        page.name = manifest.value(QStringLiteral("page")).toString();
        page.theme = manifest.value(QStringLiteral("theme")).toString();
        page.scale = manifest.value(QStringLiteral("scale")).toInt();
        // The picture's path is relative to the folder; one that cannot be loaded stays a null
        // image.
        page.image = QImage(QDir(folder).filePath(manifest.value(QStringLiteral("image")).toString()))
                         .convertToFormat(QImage::Format_ARGB32);
        for (QJsonValue const& value : manifest.value(QStringLiteral("controls")).toArray()) {
            QJsonObject const control = value.toObject();
            Shown shown;
            shown.control = control.value(QStringLiteral("control")).toString();
            shown.state = control.value(QStringLiteral("state")).toString();
            shown.rect = rectFrom(control.value(QStringLiteral("rect")));
            if (control.contains(QStringLiteral("anchor")))
                shown.anchor = rectFrom(control.value(QStringLiteral("anchor")));
            for (QJsonValue const& label : control.value(QStringLiteral("labels")).toArray()) {
                QJsonObject const object = label.toObject();
                // Filled by position, so this order must match Label's fields; swapping the two
                // flags would still compile.
                shown.labels.push_back({object.value(QStringLiteral("kind")).toString(),
                                        rectFrom(object.value(QStringLiteral("rect"))),
                                        object.value(QStringLiteral("large")).toBool(),
                                        object.value(QStringLiteral("disabled")).toBool()});
            }
            page.controls.push_back(shown);
        }
        pages.push_back(page);
    }
    if (pages.isEmpty())
        *error = QStringLiteral("the gallery wrote no page into ") + folder;
    return pages;
}

std::string where(Page const& page, Shown const& shown)
{
    // Each call fills the lowest markers left, so scale must come second to land in %3.
    return QStringLiteral("page=%1 theme=%2 scale=%3 control='%4' state=%5")
        .arg(page.name, page.theme)
        .arg(page.scale)
        .arg(shown.control, shown.state)
        .toStdString();
}

} // namespace gallery_test
