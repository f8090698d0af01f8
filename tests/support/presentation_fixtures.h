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

// Whether the process of that pid has ended (gone, or a zombie waiting for its reaper) within waitMs. A killed
// process may still be seen running for a moment while the kernel ends it; one never signalled sleeps on. The
// last state line read is left in `stat` for the failure message.
bool processEnds(QString const& pid, int waitMs, QString* stat);

} // namespace test_support
