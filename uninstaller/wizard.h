#pragma once

#include "uninstaller/locations.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The uninstaller's window: the four steps listed on the left (welcome, options, progress, finished), the page of
// the current step on the right, and the back and forward buttons below. Closing it at any step ends the program.
namespace uninstaller {

class Wizard : public QWidget
{
    Q_OBJECT

public:
    enum Step
    {
        Welcome = 0,
        Options = 1,
        Progress = 2,
        Finished = 3,
    };

    explicit Wizard(Locations where, QWidget* parent = nullptr);

    Step step() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void forward();
    void back();
    void showStep(Step step);
    void uninstall();
    void applyTheme();

    Locations where_;
    QListWidget* steps_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QCheckBox* application_ = nullptr;
    QCheckBox* components_ = nullptr;
    QCheckBox* effects_ = nullptr;
    QLabel* optionsNote_ = nullptr;
    QLabel* finishedText_ = nullptr;
    QLabel* finishedList_ = nullptr;
    QLabel* finishedIcon_ = nullptr;
    // While the removal runs (its waits let events through), a close waits for its end.
    bool removing_ = false;
    bool closeAsked_ = false;
};

} // namespace uninstaller
