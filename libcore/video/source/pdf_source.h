#pragma once

#include "libcore/video/source/duration_source.h"

#include <memory>

namespace core::video::pdf {
class Client;
}

namespace core::video::source::info {
class PdfInfo;
}

namespace core::video::source {

// A page of a PDF document, through a document client of the video core's PDF factory. Paging, zoom and rotation
// belong to the client (the layer's PDF controls drive it); the source starts rendering when it plays, draws the
// document's latest frame upright and unzoomed, and shows why a file could not be opened.
//
// Threads: construction, play, state and drawForUser on the UI thread; draw on the video thread.
class Pdf : public DurationSource
{
    Q_OBJECT

public:
    Pdf(ICore* core, QSharedPointer<info::PdfInfo> const& info, int id);
    ~Pdf() override;

    // Null when the video core has no PDF factory.
    std::shared_ptr<pdf::Client> documentClient() const;

    // Ready once the document is open, failed otherwise; never loading.
    int state() const override;
    void play() override;
    void pause() override;
    // A document has nothing to pause.
    bool isPaused() const override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    void drawForUser(QPainter* painter, QRectF const& rect) override;

    // The text drawForUser shows, empty while the document has no error.
    QString errorMessage() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
