#pragma once

#include <QDialog>

namespace core::facade {
class AudioPlayer;
}

namespace ui::controls {
class FlatButton;
class LineEdit;
class PlainText;
} // namespace ui::controls

namespace ui::tools::audio {

// Asks for a streaming link and appends it to the background-music list when OK is pressed with a text in the
// field (a text that is not a link gets "http://" in front). Closing it any other way adds nothing.
class NewUrlDialog : public QDialog
{
    Q_OBJECT

public:
    // The player outlives the dialog; without one OK only closes it.
    NewUrlDialog(core::facade::AudioPlayer* player, QWidget* parent = nullptr);
    ~NewUrlDialog() override;

    void retranslateUI();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void onOkButtonClicked();

private:
    void createTextLabel();
    void createUrlEdit();
    void createOkButton();

    core::facade::AudioPlayer* const m_player;
    ui::controls::PlainText* m_label = nullptr;
    ui::controls::LineEdit* m_edit = nullptr;
    ui::controls::FlatButton* m_okButton = nullptr;
};

} // namespace ui::tools::audio
