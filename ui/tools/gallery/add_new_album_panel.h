#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools::gallery {

// The small form in which the user names a new album: a title with a way back, the name field and the "Create"
// and "Cancel" buttons. The form never judges a name itself: the host answers every typedNewAlbumName() with
// allowedAlbumName(), and a name it does not accept only leaves "Create" disabled. Each time the form is shown the
// field is empty and "Create" disabled.
//
// Interface thread only.
class AddNewAlbumPanel : public QWidget
{
    Q_OBJECT

public:
    explicit AddNewAlbumPanel(QWidget* parent = nullptr);
    ~AddNewAlbumPanel() override;

    void allowedAlbumName(bool allowed);
    QString currentTypedName() const;

signals:
    // Every change of the name field's text.
    void typedNewAlbumName();
    // "Create", with the field's text as typed (not trimmed).
    void requestCreateNewAlbum(QString name);
    // "Cancel" or the way back.
    void requestToClose();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::gallery
