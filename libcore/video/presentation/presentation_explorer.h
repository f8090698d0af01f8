#pragma once

#include "libcore/video/presentation/converting_info.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace core::video {
class ICore;
}

namespace core::video::presentation {

class ConvertingQueue;
class PresentationControl;

// The entry of one presentation path: its control and how many users hold it.
struct Presentation
{
    std::shared_ptr<PresentationControl> control;
    int users = 0;
};

// The video core's registry of presentations: one shared control per path, counted by its users, all converted
// through one queue. It passes on every control's conversion errors with the presentation's path.
//
// UI thread.
class PresentationExplorer : public QObject
{
    Q_OBJECT

public:
    explicit PresentationExplorer(ICore* core, QObject* parent = nullptr);
    ~PresentationExplorer() override;

    // The path's control with one more user; a new control (not converted yet) when the path has none.
    std::shared_ptr<PresentationControl> createPresentation(QString const& path);
    // The path's control without counting a user; null when the path has none.
    std::shared_ptr<PresentationControl> presentation(QString const& path) const;
    // One user less; the entry goes with its last user.
    void removePresentation(QString const& path);

signals:
    void errorOccurred(QString const& presentationPath, core::video::presentation::Error errorType);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::presentation
