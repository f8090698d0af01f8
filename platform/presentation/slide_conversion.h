#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace platform::presentation {

// How long one conversion may run, from the start of the office program to the last slide image written. A
// first start of the office program takes tens of seconds on a busy machine and a large deck more; anything past
// this is taken to hang and is stopped, so that the conversions waiting behind it still run.
constexpr std::chrono::milliseconds kConversionTimeout = std::chrono::minutes(3);

// The environment variable that names the office program to run in place of "soffice" (looked up in PATH when
// it is not a path).
extern char const* const kConverterProgramVariable;

// The height in pixels of a rendered slide; its width follows the slide's own proportions.
constexpr int kSlideHeight = 1080;

struct ConversionResult
{
    enum Status
    {
        Converted = 0,
        // The office program could not be run at all.
        ConverterNotStarted,
        // It ran but made no PDF of the presentation: not a presentation it reads, unreadable, or missing.
        PresentationNotConverted,
        // It crashed or was killed.
        ConverterCrashed,
        // It ran past the time-out and was stopped, or the slides were still being rendered when the time-out
        // passed (none of them is kept then).
        TimedOut,
        // The PDF it made has no page, or no page could be rendered or written.
        NoSlides,
    };

    Status status = Converted;
    // Absolute paths of the slide images in slide order; empty unless converted.
    QStringList slides;
    // What went wrong in words for the log, with the office program's own output where it said something.
    QString details;
};

// Converts one slide presentation at a time into one JPEG image per slide: the office program (LibreOffice,
// headless, in a profile of its own so that a running office of the user is neither used nor disturbed) makes a
// PDF of the presentation, and its pages are rendered to "slide.NNN.jpeg" (NNN the slide's 1-based number, at
// least three digits) in the destination folder. The names are ours, whatever the presentation is called.
//
// The presentation's path reaches the office program as one argument of its own, never through a shell. The
// office program runs in a process group of its own, so that stopping it also stops the processes it starts.
//
// Thread of the object (an event loop is needed); pages are rendered on a thread of the conversion's own.
class SlideConversion : public QObject
{
    Q_OBJECT

public:
    explicit SlideConversion(QObject* parent = nullptr);
    // Stops a running conversion without reporting it.
    ~SlideConversion() override;

    // Applies from the next start on.
    void setTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds timeout() const;

    bool isRunning() const;
    // Starts converting into the destination folder, which must exist; finished() follows exactly once, never
    // from inside this call. Refused (false, nothing reported) while a conversion runs. Earlier slide images of
    // ours in the destination are removed first.
    bool start(QString const& presentationPath, QString const& destinationFolder);

    // The program started for a conversion: the variable's value when it is set and not empty, else "soffice".
    static QString converterProgram();
    // "slide.001.jpeg" for number 1.
    static QString slideFileName(int number);

signals:
    void finished(platform::presentation::ConversionResult const& result);

private:
    // The render thread's end, on the object's thread, with the number of the start it belongs to.
    Q_INVOKABLE void takeRenderedSlides(int serial);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::presentation

Q_DECLARE_METATYPE(platform::presentation::ConversionResult)
