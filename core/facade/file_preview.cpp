/*
 * Plays and draws one media file at a time, outside any scene. show() puts a description of the
 * file on a factory queue; when the queue reports the finished source, replace() makes it the
 * current one and starts it if it is ready. Two sides then use that source: the interface draws,
 * steers and queries it through the copy that shown() returns, and the audio output reads its
 * sound through readAudio(). The mutex guards the pointer they share.
 */
#include "core/facade/file_preview.h"

#include "libcore/audio/i_stream.h"
#include "libcore/audio/output/output.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/video/helpers/loading_animation.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/source.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <utility>

namespace core::facade {

namespace {

// The output's stream: whatever the preview shows at the moment of each read.
class FilePreviewStream : public core::audio::IStream
{
public:
    explicit FilePreviewStream(FilePreview* preview) : preview(preview) {}

    void readAudio(float* buffer, unsigned int frames) override { preview->readAudio(buffer, frames); }

    // A plain pointer that does not keep the preview alive, so the output holding this stream has
    // to be gone before the preview is.
    FilePreview* const preview;
};

// A loading animation over a source that takes this long to be made.
constexpr std::int64_t kLoadingAnimationAfterMs = 200;

} // namespace

class FilePreview::Impl
{
public:
    explicit Impl(FilePreview* owner) : queue(nullptr)
    {
        connect(owner);
        output = std::make_unique<core::audio::output::Output>(
            QSharedPointer<core::audio::IStream>(new FilePreviewStream(owner)));
    }

    void connect(FilePreview* owner)
    {
        // The owner is the context object: the connection ends with it, and a signal emitted on
        // another thread is delivered on the owner's thread.
        QObject::connect(&queue, &core::video::source::FactoryQueue::sourceCreated, owner,
                         [this, owner](QSharedPointer<core::video::source::Source> source) {
                             // The swap comes before the signal, so a slot that calls state() or
                             // draw() already meets the new source.
                             replace(std::move(source));
                             emit owner->shownChanged();
                         });
    }

    QSharedPointer<core::video::source::Source> shown() const
    {
        // The lock covers only the copying of the pointer. The copy holds a reference, so the
        // source cannot be destroyed while the caller still works with it.
        QMutexLocker const lock(&mutex);
        return current;
    }

    void replace(QSharedPointer<core::video::source::Source> source)
    {
        QSharedPointer<core::video::source::Source> previous;
        {
            QMutexLocker const lock(&mutex);
            // The swap is one step under the lock, so readAudio() sees either the old source or
            // the new one. The new pointer is copied in, not moved, because it is still needed
            // below.
            previous = std::exchange(current, source);
            made = true;
        }
        // The playback takes the lock for every read: the old source goes only now, outside it.
        previous.reset();
        // A null source, or one that is not ready, still becomes the current one so that state()
        // can report on it; it is just not started.
        if (source && source->state() == core::video::source::Source::Ready)
            source->play();
    }

    mutable QMutex mutex;
    QSharedPointer<core::video::source::Source> current;
    bool made = false;
    // The path last passed to show(), which runs ahead of the current source while the queue is
    // still working.
    QString file;
    core::video::source::FactoryQueue queue;
    // Last: it reads through the owner, so it stops first.
    std::unique_ptr<core::audio::output::Output> output;
};

FilePreview::FilePreview(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

FilePreview::~FilePreview()
{
    // The output goes first because it reads through this object and through d. The queue is
    // cancelled next, while the rest of Impl still stands.
    d->output.reset();
    d->queue.cancel();
}

void FilePreview::show(QString const& path)
{
    d->file = path;
    if (path.isEmpty()) {
        // An empty path goes through the queue as well, without a description, instead of clearing
        // the source here. The current source is thus replaced in one place only, the handler of
        // sourceCreated.
        d->queue.pushToCreate({}, 0);
        return;
    }
    // Whatever isImage() turns down is taken for a movie; there is no third branch for unknown
    // kinds.
    if (core::misc::isImage(path))
        d->queue.pushToCreate(QSharedPointer<core::video::source::info::ImageInfo>::create(path), 0);
    else
        d->queue.pushToCreate(QSharedPointer<core::video::source::info::MovieInfo>::create(path), 0);
}

QString FilePreview::file() const
{
    return d->file;
}

int FilePreview::state() const
{
    QSharedPointer<core::video::source::Source> const source = d->shown();
    // No source reads as Loading even when nothing was asked for; isLoading() tells whether the
    // queue is at work.
    if (!source)
        return Loading;
    // The number is passed on as it is, so the source's states have to keep the values of State.
    return source->state();
}

bool FilePreview::isMovie() const
{
    QSharedPointer<core::video::source::Source> const source = d->shown();
    return source && source->type() == core::video::source::info::Type::Movie &&
           source->state() == core::video::source::Source::Ready;
}

bool FilePreview::isLoading() const
{
    return d->queue.isCreatingSomething();
}

std::int64_t FilePreview::loadingMilliseconds() const
{
    return d->queue.isCreatingSomething() ? d->queue.elapsedTimeAfterSourceCreationBegining() : 0;
}

void FilePreview::draw(QPaintDevice* device, QRectF const& target)
{
    if (!device)
        return;
    if (QSharedPointer<core::video::source::Source> const source = d->shown()) {
        // Drawing works on the copied pointer without the mutex, so a slow frame does not hold up
        // the sound. An exception derived from std::exception is logged and goes no further, so it
        // does not unwind into the caller's painting code.
        try {
            core::video::helpers::Painter painter(device);
            if (painter.isActive())
                source->draw(&painter, target, nullptr, nullptr);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Playlist) << "A file preview could not be drawn: " << error.what();
        }
    }
}

void FilePreview::drawLoading(QPaintDevice* device, QRectF const& target)
{
    // The comparison is strict: at 200 ms nothing is drawn yet, at 201 ms the animation is.
    if (device && loadingMilliseconds() > kLoadingAnimationAfterMs) {
        QPainter painter(device);
        if (painter.isActive())
            core::video::helpers::draw_loading_animation(&painter, target);
    }
}

bool FilePreview::isPaused() const
{
    QSharedPointer<core::video::source::Source> const source = d->shown();
    return !source || source->isPaused();
}

void FilePreview::play()
{
    if (QSharedPointer<core::video::source::Source> const source = d->shown())
        source->play();
}

void FilePreview::pause()
{
    if (QSharedPointer<core::video::source::Source> const source = d->shown())
        source->pause();
}

float FilePreview::position() const
{
    QSharedPointer<core::video::source::Source> const source = d->shown();
    return source ? source->position() : 0.0f;
}

void FilePreview::setPosition(float position)
{
    // Values outside the range are pulled to its ends: 1.3 becomes 1.0 and -0.2 becomes 0.0.
    if (QSharedPointer<core::video::source::Source> const source = d->shown())
        source->setPosition(std::clamp(position, 0.0f, 1.0f));
}

void FilePreview::readAudio(float* buffer, unsigned int frames)
{
    if (!buffer || frames == 0)
        return;
    // The lock is held for the whole read, unlike in shown(). With a copied pointer the playback
    // thread could end up with the last reference and have to destroy the source itself.
    QMutexLocker const lock(&d->mutex);
    // Without a source the buffer is still filled, so that no leftover data is played. There are
    // two floats to a frame: 512 frames clear 1024 floats, which is 4096 bytes.
    if (d->current)
        d->current->readAudio(buffer, frames);
    else
        std::memset(buffer, 0, sizeof(float) * 2 * frames);
}

} // namespace core::facade

#include "moc_file_preview.cpp"
