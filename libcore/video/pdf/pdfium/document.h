#pragma once

#include "libcore/video/pdf/i_document.h"

#include <QString>

#include <memory>
#include <mutex>

namespace core::video {
class ICore;
}

namespace core::video::pdf::pdfium {

// A PDF file opened at construction, measured once, and rendered on a thread of its own: every wake-up renders
// the latest view rectangle into one frame of exactly its size, with the visible pages centred on a dark
// background, and hands the frame to the render back-end for upload; the converted frame becomes sample().
//
// The setters, startRender and stopRender run on the UI thread; sample() on any thread (the video thread draws
// it). Construction opens and measures the file, and destruction closes it; neither waits for the pages other
// documents render, as no lock is shared with them.
class Document final : public IDocument
{
public:
    Document(ICore* core, QString const& path, std::shared_ptr<std::mutex> pdfiumLock);
    ~Document() override;
    Document(Document const&) = delete;
    Document& operator=(Document const&) = delete;

    int state() const override;
    int error() const override;
    std::shared_ptr<media::IVideoSample> sample() override;
    void setViewRect(QRect const& rect) override;
    void setScaleFactor(double scale) override;
    double scaleFactor() const override;
    void setRotation(Rotation rotation) override;
    Rotation rotation() const override;
    QRect pageRect(int index) const override;
    int pageSpacing() const override;
    int documentHeight() const override;
    void startRender() override;
    void stopRender() override;
    int pageCount() const override;
    int currentPageIndex() const override;
    void setNotifier(std::shared_ptr<Notifier> const& notifier) override;

    // The rectangle of the page at that scale and rotation, (0, 0, -1, -1) outside the pages or for a rotation
    // outside 0 to 3.
    QRect pageRect(int index, double scale, int rotation) const;
    // The height of the column at that scale and rotation; 0 for a rotation outside 0 to 3.
    int documentHeight(double scale, int rotation) const;
    // How many frames the render thread has finished (handed on for upload, or dropped by a failed upload).
    int renderedFrameCount() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::pdf::pdfium
