#pragma once

#include <QObject>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>

class QPaintDevice;

namespace core::facade {

// Media files shown one at a time in a preview window, apart from the scenes: each file becomes a source of its own
// (an image or a movie, told by its suffix), made without the engine, drawn by the source itself into the
// preview's paint device, and its sound played on the playback device that the audio settings name.
//
// Interface thread only, but readAudio(), which the playback calls on its own thread under the preview's lock. The
// lock guards only which source is shown: a source replaced is let go after the lock is released, so that the
// playback never waits for a source to be torn down.
class FilePreview : public QObject
{
    Q_OBJECT

public:
    // The shown file's state, as its source reports it.
    enum State : int
    {
        Loading = 0,
        Ready = 1,
        Failed = 2,
    };

    explicit FilePreview(QObject* parent = nullptr);
    // Returns once the playback has stopped reading.
    ~FilePreview() override;

    // Starts making the file's source; the one shown stays until the new one is made, when shownChanged() is
    // emitted. A newer call replaces one still waiting. An empty path shows nothing.
    void show(QString const& path);
    // The file last asked for, empty before the first.
    QString file() const;

    // Loading until the first source is made; a file that cannot be read (missing, damaged, empty, a folder, a
    // suffix that lies) is Failed.
    int state() const;
    // Whether the shown source is a movie that is ready to play.
    bool isMovie() const;
    // Whether a source is being made, and for how many milliseconds so far (0 when none is).
    bool isLoading() const;
    std::int64_t loadingMilliseconds() const;

    // Draws the shown source over the whole target of the device. The device must have no active painter.
    void draw(QPaintDevice* device, QRectF const& target);
    // While a source has been in the making for more than 200 ms, the loading animation over the target.
    void drawLoading(QPaintDevice* device, QRectF const& target);

    // The shown movie's transport; an image ignores them and reads as paused at 0.
    bool isPaused() const;
    void play();
    void pause();
    // 0 to 1 of the movie's length.
    float position() const;
    void setPosition(float position);

    // The shown source's sound, interleaved stereo at 44100 Hz; silence for a source without sound. Any thread.
    void readAudio(float* buffer, unsigned int frames);

signals:
    // A new source is shown (its file may still have failed).
    void shownChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade
