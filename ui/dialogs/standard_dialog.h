#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

class QSize;
class QString;

namespace ui::dialogs {

// The program's general message box: an icon, a title, a message that may hold links, an optional "don't show
// again" box, up to two buttons and a close cross. It persists nothing; a caller that offers the box stores the
// choice in its own settings.
class StandardDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // A theme icon name ("dialogs/warning") or a resource path.
    explicit StandardDialog(QString const& iconName);
    ~StandardDialog() override;

    // An empty text hides its label.
    void setTitle(QString const& title);
    void setMessage(QString const& message);
    // The text as it was given.
    QString message() const;
    // On from construction: a clicked link opens in the browser. Off, it is reported by linkActivated instead.
    void setOpenExternalLinks(bool open);

    void setDontShowAgainVisible(bool visible);
    bool dontShowAgain() const;

    // An empty text hides the button; both are hidden until given a text.
    void setAcceptButtonText(QString const& text);
    void setRejectButtonText(QString const& text);

    // In pixels, as given.
    void setIconFixedSize(QSize const& size);

    QSize sizeForPresenter() const override;

signals:
    void linkActivated(QString const& link);

protected:
    // Return and Enter choose the accept button; a dialog without one is not accepted from the keyboard.
    void keyPressEvent(QKeyEvent* event) override;
    // The focus starts on the accept button, or else on the reject button, where there is one.
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
