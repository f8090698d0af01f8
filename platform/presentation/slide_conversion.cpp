#include "platform/presentation/slide_conversion.h"

#include "platform/pdf/document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace platform::presentation {

char const* const kConverterProgramVariable = "VZ_PRESENTATION_CONVERTER";

namespace {

QString const kDefaultProgram = QStringLiteral("soffice");
QString const kSlidePattern = QStringLiteral("slide.*.jpeg");
// A slide far wider than high would otherwise become an image of any width.
constexpr int kMaxSlideWidth = 4 * kSlideHeight;
constexpr int kJpegQuality = 92;
// The tail of the office program's output that goes into the log.
constexpr int kMaxDetails = 4000;
constexpr int kStopWaitMs = 5000;

// The office program starts helpers of its own (a splash process, the office itself); putting it at the head of a
// new process group lets a stop reach all of them.
class GroupProcess : public QProcess
{
public:
    using QProcess::QProcess;

    void stopGroup()
    {
        qint64 const pid = processId();
        if (pid > 0)
            ::kill(pid_t(-pid), SIGKILL);
        kill();
    }

protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};

// A stopped rendering leaves no slide of its own behind: a part of a deck is not to be taken for the deck.
ConversionResult stoppedRendering(ConversionResult result)
{
    for (QString const& slide : result.slides)
        QFile::remove(slide);
    result.slides.clear();
    result.status = ConversionResult::TimedOut;
    result.details = QStringLiteral("stopped while the slides were rendered");
    return result;
}

ConversionResult renderSlides(QString const& pdfPath, QString const& destination,
                              std::shared_ptr<std::atomic<bool>> const& cancelled)
{
    ConversionResult result;
    int error = 0;
    std::unique_ptr<pdf::Document> const document = pdf::Document::open(pdfPath, &error);
    if (!document) {
        result.status = ConversionResult::NoSlides;
        result.details = QStringLiteral("the PDF made of the presentation cannot be read (error %1)").arg(error);
        return result;
    }
    int const pages = document->pageCount();
    for (int index = 0; index < pages; ++index) {
        if (cancelled->load())
            return stoppedRendering(std::move(result));
        QSizeF const size = document->pageSize(index);
        if (size.isEmpty())
            continue;
        double const scale = std::min(kSlideHeight / size.height(), kMaxSlideWidth / size.width());
        // A page that takes long gives up inside poppler once the conversion is stopped.
        QImage const page = document->renderPage(index, scale, pdf::Rotate0, QRect(), cancelled.get());
        if (cancelled->load())
            return stoppedRendering(std::move(result));
        if (page.isNull())
            continue;
        QString const path = QDir(destination).absoluteFilePath(SlideConversion::slideFileName(index + 1));
        QImageWriter writer(path, "jpeg");
        writer.setQuality(kJpegQuality);
        if (writer.write(page.convertToFormat(QImage::Format_RGB32)))
            result.slides.append(path);
        else
            result.details += QStringLiteral("slide %1 not written: %2; ").arg(index + 1).arg(writer.errorString());
    }
    if (result.slides.isEmpty()) {
        result.status = ConversionResult::NoSlides;
        result.details +=
            QStringLiteral("the PDF made of the presentation has %1 pages and none became a slide image").arg(pages);
    }
    return result;
}

} // namespace

struct SlideConversion::Impl
{
    SlideConversion* owner = nullptr;
    std::chrono::milliseconds timeout = kConversionTimeout;
    std::unique_ptr<GroupProcess> process;
    QTimer timer;
    // One profile serves every conversion of this object, which runs one at a time; it is replaced after a
    // conversion that was stopped, whose office may have left its lock behind.
    std::unique_ptr<QTemporaryDir> profile;
    std::unique_ptr<QTemporaryDir> pdfFolder;
    QString destination;
    bool running = false;
    bool timedOut = false;
    // Counts the starts, so that the report of a rendering stopped at the time-out, which may arrive during a
    // later conversion, is told apart from that conversion's own.
    int serial = 0;
    // One flag per conversion: set, it stops that conversion's rendering.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    // Pages are rendered on a thread of their own; its result is read only after it has been joined.
    std::thread rendering;
    ConversionResult rendered;

    void finishLater(ConversionResult::Status status, QString const& details)
    {
        ConversionResult result;
        result.status = status;
        result.details = details;
        QMetaObject::invokeMethod(
            owner, [this, result] { finish(result); }, Qt::QueuedConnection);
    }

    void finish(ConversionResult const& result)
    {
        if (!running)
            return;
        running = false;
        timer.stop();
        if (process) {
            process->disconnect(owner);
            // Not deleted here: this may run inside one of the process's own signals.
            process.release()->deleteLater();
        }
        pdfFolder.reset();
        emit owner->finished(result);
    }

    QString processOutput() const
    {
        QString const text = QString::fromLocal8Bit(process->readAll()).trimmed();
        return text.size() > kMaxDetails ? text.right(kMaxDetails) : text;
    }

    void onProcessError(QProcess::ProcessError error)
    {
        // A crash is also reported by finished(), which tells it apart from a stop by the time-out.
        if (error != QProcess::FailedToStart)
            return;
        // Reported from inside QProcess::start(), which runs inside ours: the end is told later.
        finishLater(ConversionResult::ConverterNotStarted,
                    QStringLiteral("the office program \"%1\" could not be started: %2")
                        .arg(process->program(), process->errorString()));
    }

    // The time-out keeps running past the office program's end: it bounds the rendering of the slides as well.
    void onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
    {
        QString const output = processOutput();
        if (timedOut || exitStatus != QProcess::NormalExit) {
            // Whatever it left behind in its profile is not to be trusted by the next start.
            profile.reset();
            if (timedOut)
                finish({ConversionResult::TimedOut,
                        {},
                        QStringLiteral("the office program ran for more than %1 ms and was stopped. %2")
                            .arg(timeout.count())
                            .arg(output)});
            else
                finish({ConversionResult::ConverterCrashed,
                        {},
                        QStringLiteral("the office program crashed. %1").arg(output)});
            return;
        }
        if (exitCode != 0) {
            finish({ConversionResult::PresentationNotConverted,
                    {},
                    QStringLiteral("the office program ended with code %1. %2").arg(exitCode).arg(output)});
            return;
        }
        QStringList const pdfs = QDir(pdfFolder->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        if (pdfs.isEmpty()) {
            finish({ConversionResult::PresentationNotConverted,
                    {},
                    QStringLiteral("the office program made no PDF of the presentation. %1").arg(output)});
            return;
        }
        QString const pdfPath = QDir(pdfFolder->path()).absoluteFilePath(pdfs.first());
        rendering = std::thread([this, pdfPath, folder = destination, stop = cancelled, run = serial] {
            rendered = renderSlides(pdfPath, folder, stop);
            // By name, so that nothing of ours travels through the event queue: the result is read after the join.
            QMetaObject::invokeMethod(owner, "takeRenderedSlides", Qt::QueuedConnection, Q_ARG(int, run));
        });
    }

    void onRendered(int run)
    {
        // A rendering stopped at its time-out was reported then; its thread is joined by the next start or the
        // stop, never here while a later conversion may be rendering.
        if (run != serial || !running)
            return;
        if (rendering.joinable())
            rendering.join();
        finish(rendered);
    }

    void onTimeout()
    {
        if (!running)
            return;
        timedOut = true;
        if (process && process->state() != QProcess::NotRunning) {
            // The office program's end then reports the time-out.
            process->stopGroup();
            return;
        }
        if (!rendering.joinable())
            return;
        // Not waited for: the thread gives up at its next check, and the conversion ends now.
        cancelled->store(true);
        finish({ConversionResult::TimedOut,
                {},
                QStringLiteral("the conversion ran for more than %1 ms and was stopped while its slides were rendered")
                    .arg(timeout.count())});
    }

    // The thread of an earlier rendering that was stopped, before anything else touches the folder or the result.
    void joinStoppedRendering()
    {
        cancelled->store(true);
        if (rendering.joinable())
            rendering.join();
    }

    void stop()
    {
        timer.stop();
        if (process) {
            process->disconnect(owner);
            if (process->state() != QProcess::NotRunning) {
                process->stopGroup();
                process->waitForFinished(kStopWaitMs);
            }
            process.reset();
        }
        // Its report, still queued, goes with the object.
        joinStoppedRendering();
        running = false;
    }
};

SlideConversion::SlideConversion(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->owner = this;
    d->timer.setSingleShot(true);
    connect(&d->timer, &QTimer::timeout, this, [this] { d->onTimeout(); });
}

SlideConversion::~SlideConversion()
{
    d->stop();
}

void SlideConversion::setTimeout(std::chrono::milliseconds timeout)
{
    d->timeout = timeout;
}

std::chrono::milliseconds SlideConversion::timeout() const
{
    return d->timeout;
}

void SlideConversion::takeRenderedSlides(int serial)
{
    d->onRendered(serial);
}

bool SlideConversion::isRunning() const
{
    return d->running;
}

bool SlideConversion::start(QString const& presentationPath, QString const& destinationFolder)
{
    if (d->running)
        return false;
    d->joinStoppedRendering();
    d->running = true;
    d->timedOut = false;
    ++d->serial;
    d->cancelled = std::make_shared<std::atomic<bool>>(false);
    d->destination = destinationFolder;

    QFileInfo const presentation(presentationPath);
    if (!presentation.isFile() || !presentation.isReadable()) {
        d->finishLater(ConversionResult::PresentationNotConverted,
                       QStringLiteral("the presentation \"%1\" is missing or cannot be read").arg(presentationPath));
        return true;
    }
    // Never made here: a folder that is gone belongs to an owner that is gone, and nothing is to be left behind.
    QDir destination(destinationFolder);
    if (!QFileInfo(destinationFolder).isDir()) {
        d->finishLater(ConversionResult::NoSlides,
                       QStringLiteral("the folder \"%1\" for the slides does not exist").arg(destinationFolder));
        return true;
    }
    for (QString const& old : destination.entryList({kSlidePattern}, QDir::Files))
        destination.remove(old);

    if (!d->profile || !d->profile->isValid())
        d->profile = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vz-office-profile-XXXXXX")));
    d->pdfFolder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vz-slides-pdf-XXXXXX")));
    if (!d->profile->isValid() || !d->pdfFolder->isValid()) {
        d->finishLater(ConversionResult::ConverterCrashed,
                       QStringLiteral("no temporary folder for the office program can be made"));
        return true;
    }

    // An absolute path starts with "/", so no file name (not even one that starts with "-") reads as an option.
    QStringList const arguments{
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(d->profile->path()).toString(QUrl::FullyEncoded),
        QStringLiteral("--convert-to"),
        QStringLiteral("pdf"),
        QStringLiteral("--outdir"),
        d->pdfFolder->path(),
        presentation.absoluteFilePath(),
    };
    d->process = std::make_unique<GroupProcess>();
    d->process->setProcessChannelMode(QProcess::MergedChannels);
    connect(d->process.get(), &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) { d->onProcessError(error); });
    connect(d->process.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) { d->onProcessFinished(code, status); });
    d->process->setProgram(converterProgram());
    d->process->setArguments(arguments);
    d->timer.start(d->timeout);
    d->process->start(QIODevice::ReadOnly);
    return true;
}

QString SlideConversion::converterProgram()
{
    QString const named = qEnvironmentVariable(kConverterProgramVariable);
    return named.isEmpty() ? kDefaultProgram : named;
}

QString SlideConversion::slideFileName(int number)
{
    return QStringLiteral("slide.%1.jpeg").arg(number, 3, 10, QLatin1Char('0'));
}

} // namespace platform::presentation

#include "moc_slide_conversion.cpp"
