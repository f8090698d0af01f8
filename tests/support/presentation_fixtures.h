#pragma once

// Presentations made by the tests (python3 with odfpy writes an OpenDocument presentation), stand-in office
// programs written as shell scripts, and ImageMagick's identify as the outside look at the slide images.

#include <QString>
#include <QStringList>

namespace test_support {

// Writes an .odp of `slides` slides, 16:9, each with the line "Slide N"; false when python3 or odfpy fails.
bool writeTestPresentation(QString const& path, int slides);

// Writes an executable shell script named `name` in the folder and returns its path. Before `body` runs, $out
// holds the value given after "--outdir" and $document the last argument, as the office program receives them.
QString writeConverterScript(QString const& folder, QString const& name, QString const& body);

// "JPEG 1920x1080" for each file, as identify reads it; an entry is empty where identify fails.
QStringList identifyImages(QStringList const& files);

// Reads a whole file as UTF-8; empty when it cannot be read.
QString readTextFile(QString const& path);

} // namespace test_support
