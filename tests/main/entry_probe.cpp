// The program's entry as a test drives it from the inside: each run appends "<pid> <arguments>" to the file named
// by VZ_PROBE_RECORD once its event loop is about to run, then ends its loop after a moment: the first run with the
// restart code, every later one normally.

#include "libcore/misc/shutdown.h"
#include "main/entry.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <unistd.h>

int main(int argc, char** argv)
{
    vezmora::entry::setStartedHook([] {
        QFile record(qEnvironmentVariable("VZ_PROBE_RECORD"));
        bool const first = !record.exists() || record.size() == 0;
        if (record.open(QIODevice::Append)) {
            QStringList const arguments = QCoreApplication::arguments().mid(1);
            record.write(QByteArray::number(qint64(::getpid())) + ' ' + arguments.join(' ').toUtf8() + '\n');
            record.close();
        }
        auto const code = first ? core::misc::ShutdownCode::Restart : core::misc::ShutdownCode::Normal;
        QTimer::singleShot(300, [code] { core::misc::shutdownVezmora(code); });
    });
    return vezmora::entry::runProgram(argc, argv);
}
