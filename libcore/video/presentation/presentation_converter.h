#pragma once

#include "libcore/video/presentation/converting_info.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace core::video::presentation {

class ConvertingQueue;

// Converts one presentation through the shared queue into a temporary folder of its own, which it removes with
// the slide images in it when it is destroyed. Each upload converts again into the same folder; an upload asked
// for while one is still in the queue makes one more conversion after it, and only that last one is reported, so
// that every report lists one whole set of slides.
//
// Thread of the queue.
class PresentationConverter : public QObject
{
    Q_OBJECT

public:
    // The queue is not owned and must outlive the converter.
    explicit PresentationConverter(ConvertingQueue* queue, QObject* parent = nullptr);
    ~PresentationConverter() override;

    void uploadPresentation(QString const& path);
    // The temporary folder that receives the slide images.
    QString destinationPath() const;

signals:
    // Absolute paths of the slide images, in slide order.
    void conversionCompleted(QStringList const& slidesPath);
    void errorOccurred(core::video::presentation::Error errorType);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::presentation
