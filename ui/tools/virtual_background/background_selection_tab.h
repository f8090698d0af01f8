#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::virtual_background {

class IErrorRouter;

// The page on which the user chooses the selected layer's background: a switch between image and video backgrounds,
// a search field, a favourites filter, a button that imports the user's own pictures and movies, and up to three
// sections of thumbnails (images headed by "Transparent" and "No Background", videos, and backgrounds offered for
// download). A click on a thumbnail is applied by the list controller; an import hashes and copies the chosen files
// on the global thread pool and applies the first one that was stored (or was in the library already) to the layer
// that was selected when the files were chosen, on the interface thread, once it is known that the layer still
// exists. Files that are no picture or movie, cannot be read or cannot be copied are named to the user in one
// message.
//
// Threads: interface thread only; the import jobs touch only the background library's thread-safe calls and post
// everything else back. The destructor stops the jobs between two files and waits for them.
class BackgroundSelectionTab : public QWidget
{
    Q_OBJECT

public:
    struct Config
    {
        bool showBackwardButton = false;
        bool showHeader = false;
        bool useScrollArea = false;
    };

    // Neither the router (which may be null) nor the facades are owned; both outlive the tab.
    BackgroundSelectionTab(IErrorRouter* router, core::facade::Facades* core, Config const& config,
                           QWidget* parent = nullptr);
    ~BackgroundSelectionTab() override;

    // How the tab asks the user for the files to import and tells them which were skipped: by default the program's
    // multi-file open dialog (remembering its folder under "virtual_background") and its warning dialog. A missing
    // function keeps the default.
    struct Prompts
    {
        std::function<QStringList()> chooseFiles;
        std::function<void(QString const& title, QString const& message)> tell;
    };
    void setPrompts(Prompts prompts);

signals:
    // A background was applied to the layer and the engine accepted it: by a click on a thumbnail or by an import.
    void backgroundPicked();
    void backwardClicked();
    void closeClicked();

protected:
    // Clears the search text (an open search field stays open) and switches the favourites filter off.
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background
