#pragma once

#include "libcore/video/presentation/converting_info.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
}

namespace core::video::presentation {

class ConvertingQueue;

// How many slide images one loader task decodes.
constexpr int kSlideBatchSize = 5;

// The paths cut, in order, into batches of kSlideBatchSize; a shorter remainder forms the last batch.
QList<QStringList> slideBatches(QStringList const& paths);
// The 0-based slide number of a slide image: the second dot-separated part of the name without its last
// extension, minus 1 ("slide.003.jpeg" is slide 2); -1 when there is no such part or it is not a number.
int slideNumberFromFileName(QString const& path);

// One converted presentation as the engine shows it: converts it through the shared queue, loads the slide images
// in the background, makes the current slide a frame on demand and moves between the slides. One exists per
// presentation path, shared by the sources that show it.
//
// Threads: everything on the UI thread except currentSlide() (the video thread); state(), error(),
// slideCount() and currentSlideNumber() may be read on any thread.
class PresentationControl : public QObject
{
    Q_OBJECT

public:
    enum State : int
    {
        Converting = 0,
        Converted = 1,
        NotConverted = 2,
    };

    // The queue is not owned and must outlive the control.
    PresentationControl(ICore* core, ConvertingQueue* queue, QString const& path);
    ~PresentationControl() override;

    QString path() const;
    int state() const;
    Error error() const;
    void startUploadPresentation();

    int slideCount() const;
    int currentSlideNumber() const;
    // The current slide as a frame; null while it is not converted or not loaded yet. Each slide becomes a frame
    // once and is reused.
    std::shared_ptr<media::IVideoSample> currentSlide();

    void nextSlide();
    void previousSlide();
    void setSlide(int number);
    void startSlideshow();
    void stopSlideshow();
    // Milliseconds per slide.
    void setSlideshowSpeed(int interval);

signals:
    void errorOccurred(core::video::presentation::Error errorType);
    void stateChanged();
    void currentSlideChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::presentation
