#pragma once

#include "libcore/settings/types/effect_info.h"

#include <QByteArray>
#include <QObject>
#include <QRunnable>
#include <QString>

#include <functional>
#include <memory>

namespace core::video::effects::vzv1 {
struct Info;
} // namespace core::video::effects::vzv1

namespace core::video::effects::vzv2 {
struct Info;
} // namespace core::video::effects::vzv2

namespace core::video::effects::vze {
struct Info;
} // namespace core::video::effects::vze

namespace core::video::effects {

// The largest effect file of any format that is read: the formats' own readers refuse far smaller ones.
constexpr qint64 maxEffectFileSize = qint64(512) << 20;

// Describes effect bytes of any package format the program reads, trying vzv2, vzv1 and vze in that order; the
// first that takes them gives the record (path empty, data null). std::runtime_error with one line per format that
// refused them, in that order.
Info generateInfoFromData(QByteArray const& data);
// The same for a file; the record's path is the argument as given. std::runtime_error, naming the file in its first
// line, when the file cannot be opened, is larger than maxEffectFileSize or is no effect.
Info generateInfoFromFile(QString const& path);

// Turns a plain image file into a vzv2 package in the user's effects folder ("GIFS" for GIF and WebP pictures) and
// returns the package's path. std::runtime_error, naming the file in its first line, for a kind that cannot become
// an effect, a file that cannot be read or decoded, or a package that cannot be written.
QString createInfoFile(QString const& path, ExtensionCustomEffects format);

// Describes one effect file or effect bytes for the catalogue on a worker thread, converting a plain image file into
// a package first. Made on the catalogue's thread, then run once by a thread pool that deletes it; both callbacks are
// called on the thread that runs it, and nothing it does lets an exception out.
class InfoLoader : public QObject, public QRunnable
{
    Q_OBJECT

public:
    // An effect or image file on disk.
    explicit InfoLoader(QString const& path);
    // Effect bytes; a null array is refused when the loader runs.
    explicit InfoLoader(QByteArray const& data);
    ~InfoLoader() override;

    void setCallback(std::function<void(Info const&)> callback);
    // Called with path() when no record could be made.
    void setFailCallback(std::function<void(QString const&)> callback);

    // After load(), the converted package's path when an image was converted; empty for a loader made from bytes.
    QString path() const;
    // The record of the last successful load().
    Info const& info() const;

    void load();
    void run() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects

// The category of a vzv1 effect, by its subcategory exactly as written; std::runtime_error("Invalid effect
// subcategory.") for any other.
core::video::effects::CategoryType chooseCategory(core::video::effects::vzv1::Info const& info);
// The category of a vzv2 effect: its subcategory's name, else its category's name, else none (-1). Never fails.
core::video::effects::CategoryType chooseCategory(core::video::effects::vzv2::Info const& info);
// The category of a vze effect, by its kind: objects and face accessories; std::runtime_error("Unsupported vze
// effect type.") for any other kind.
core::video::effects::CategoryType chooseCategory(core::video::effects::vze::Info const& info);
