#pragma once

#include <QString>
#include <QWidget>

namespace ui::video {

// A short notice of what an output did, laid over the window beside the bar of the output buttons: a snapshot or
// a recording that was saved (its file's name, and a button that opens its folder through the desktop), or one
// that failed (the cause). When the desktop has no program that opens folders, the notice says which folder the
// file is in instead, in text that can be selected and copied.
//
// It is a child of the bar's window, kept on top of its siblings: under the bar when the bar lies in the upper
// half of the window, above it otherwise, its right edge under the bar's. A saved file's notice goes after
// eight seconds, though not while the pointer rests on it; a failure, and a folder that could not be opened,
// stay until closed or replaced. A new notice replaces the one shown.
class OutputNotice : public QWidget
{
    Q_OBJECT

public:
    // The notice lives as long as the bar's window at the time it is made; the owner makes a new one when the bar
    // has moved to another window.
    explicit OutputNotice(QWidget* bar);
    ~OutputNotice() override;

    // Tells of a written file; the folder button opens the folder of `file`.
    void showFile(QString const& text, QString const& file);
    // Tells of a failure. `file`, when not empty, is what was kept of the output: the folder button opens its
    // folder.
    void showFailure(QString const& text, QString const& file = QString());
    // Opens the folder through the desktop; when no program opens it, the notice shows and says where it is.
    void openFolder(QString const& folder);

    QString text() const;
    // The folder the button opens, empty while the notice has no button.
    QString folder() const;
    // Milliseconds after which a saved file's notice goes.
    static int lifetimeMs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

// Opens the folder with the desktop's opener; false when the desktop has none that takes it.
bool openFolderOnDesktop(QString const& folder);

// What the notice says when no program opened `folder`.
QString folderNotOpenedText(QString const& folder);

} // namespace ui::video
