/*
 * Makes the input of slide tests and inspects what came out: it has python3 write a presentation,
 * writes shell scripts that stand in for a converter, and asks identify and /proc about images and
 * processes. The functions share no state and report failure through what they return, false or an
 * empty string. Those that start a program block until it ends or its time is up, so they need no
 * running event loop.
 */
#include "tests/support/presentation_fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace test_support {

namespace {

// The system's python3, which has odfpy; the file name and the count come in as arguments, never as code.
char const* const kPresentationScript = R"(
import sys
from odf.opendocument import OpenDocumentPresentation
from odf.style import MasterPage, PageLayout, PageLayoutProperties
from odf.draw import Page, Frame, TextBox
from odf.text import P
doc = OpenDocumentPresentation()
layout = PageLayout(name="Slides")
layout.addElement(PageLayoutProperties(pagewidth="28cm", pageheight="15.75cm", printorientation="landscape"))
doc.automaticstyles.addElement(layout)
master = MasterPage(name="Default", pagelayoutname=layout)
doc.masterstyles.addElement(master)
for number in range(1, int(sys.argv[2]) + 1):
    page = Page(masterpagename=master, name="slide%d" % number)
    frame = Frame(width="20cm", height="4cm", x="2cm", y="2cm")
    box = TextBox()
    box.addElement(P(text="Slide %d" % number))
    frame.addElement(box)
    page.addElement(frame)
    doc.presentation.addElement(page)
doc.save(sys.argv[1])
)";

} // namespace

bool writeTestPresentation(QString const& path, int slides)
{
    QProcess python;
    // With -c, python puts "-c" in sys.argv[0], so the path arrives as sys.argv[1] and the number
    // of slides as sys.argv[2].
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kPresentationScript), path, QString::number(slides)});
    // waitForFinished() is also false when python3 could not be started. The exit values come
    // after it because they describe a process that has ended.
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0 &&
           QFile::exists(path);
}

QString writeConverterScript(QString const& folder, QString const& name, QString const& body)
{
    QString const path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // Each round takes a pending value before it looks for the flag, so --outdir itself is not
    // taken for the folder. With the arguments --outdir /tmp/o deck.odp, out ends as /tmp/o and
    // document as deck.odp.
    QString const text = QStringLiteral("#!/bin/sh\n"
                                        "out=\n"
                                        "next=\n"
                                        "for argument in \"$@\"; do\n"
                                        "    if [ -n \"$next\" ]; then out=$argument; next=; fi\n"
                                        "    if [ \"$argument\" = --outdir ]; then next=1; fi\n"
                                        "    document=$argument\n"
                                        "done\n") +
                         body + QLatin1Char('\n');
    file.write(text.toUtf8());
    // Closed before anyone can run it: Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList identifyImages(QStringList const& files)
{
    QStringList found;
    for (QString const& file : files) {
        QProcess identify;
        identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), file});
        if (identify.waitForFinished(30000) && identify.exitStatus() == QProcess::NormalExit &&
            identify.exitCode() == 0)
            found.append(QString::fromUtf8(identify.readAllStandardOutput()).trimmed());
        else
            found.append(QString());
    }
    return found;
}

QString readTextFile(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool processEnds(QString const& pid, int waitMs, QString* stat)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        *stat = readTextFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // For "812 (sh) Z 1 ..." the part after the parenthesis is " Z 1 ...", which trimmed
        // starts with the zombie state. An empty text means that the process's folder is gone.
        if (stat->isEmpty() || stat->section(QLatin1Char(')'), 1).trimmed().startsWith(QLatin1Char('Z')))
            return true;
        // Checked after the look at the state, so even a waitMs of 0 looks once.
        if (clock.elapsed() > waitMs)
            return false;
        QThread::msleep(10);
    }
}

} // namespace test_support
