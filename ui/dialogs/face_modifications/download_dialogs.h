#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace ui::dialogs::face_modifications {

// How the face detection module's download ended, as the caller tells the end dialog.
enum class IconType
{
    Success = 0,
    Failure = 1,
};

// Asks whether to download the face detection module now: 1 for "Download", 0 for "Later" and the close button.
class NeedDownloadDialog : public common::DialogWidget
{
public:
    // The parent is not used: the dialog is shown over the main window.
    explicit NeedDownloadDialog(QWidget* parent = nullptr);
    ~NeedDownloadDialog() override;

    void setMessage(QString const& text);
    void setButtonMessages(QString const& ok, QString const& cancel);
    QString message() const;

    void closeClick();
    void acceptClick();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The download's progress, with one button that lets the download go on in the background.
class DownloadProgressDialog : public common::DialogWidget
{
public:
    DownloadProgressDialog();
    ~DownloadProgressDialog() override;

    // The fraction done (1.0 complete); the bar keeps it within 0 and 1, the text shows whole percents.
    void setProgress(double progress);
    void progressChanged(double progress);
    void resetProgress();
    QString percentText() const;
    double barProgress() const;

    // Closes the dialog only: the download goes on.
    void closeClick();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// How the download ended: its own success text, or the failure text the caller sets.
class DownloadFinishDialog : public common::DialogWidget
{
public:
    // The parent is not used; the icon type changes nothing in the dialog.
    DownloadFinishDialog(QWidget* parent, IconType type);
    ~DownloadFinishDialog() override;

    // Replaces the text; the message takes the height the text needs at its width.
    void setMessage(QString const& text);
    QString message() const;
    int messageHeight() const;

    void closeClick();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::face_modifications
