#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <QList>
#include <QString>
#include <memory>

namespace ui::settings::tab_bar {

// The strip above a settings page: a back button, the page's title, an optional link, help and info buttons,
// widgets of the page on the right, and two hidden request panels.
class Header : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    class Notification;

    explicit Header(QWidget* parent = nullptr);
    ~Header() override;

    QString text() const;
    void setText(QString const& text);

    // The back button is made with the header; this only makes sure it is there.
    void addBackButton();
    void showBackButton(bool visible);
    bool isBackButtonVisible() const;

    // Makes the help button on the first call; shows it while the tool tip is not empty.
    void addHelpButton(QString const& toolTip);
    void removeHelpButton();
    // The same for the info button, which shows the text beside its icon.
    void addInfoButton(QString const& text);
    void removeInfoButton();
    // The link shows while its text is not empty.
    void setLink(QString const& text);

    // An empty list hides the panel; otherwise it lists the features and shows.
    void setRequestsForReboot(QList<QString> const& features);
    void setRequestsForUAC(QList<QString> const& features);

    // Appends a widget of the page to the right-hand row; the header keeps it.
    void addWidget(QWidget* widget);

    // For tests and the pictures: the parts, null where absent.
    QWidget* backButton() const;
    QWidget* helpButton() const;
    QWidget* infoButton() const;
    QWidget* linkButton() const;
    Notification* rebootPanel() const;
    Notification* uacPanel() const;

signals:
    void backClicked();
    void helpButtonClicked();
    void infoButtonClicked();
    void linkClicked();
    void requestForRebootRejected();
    void requestForRebootAccepted();
    void requestForUACRejected();
    void requestForUACAccepted();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// A yellow panel listing features, with an accept and a reject button. Hidden until its owner shows it.
class Header::Notification : public QWidget
{
    Q_OBJECT

public:
    explicit Notification(QWidget* parent = nullptr);
    ~Notification() override;

    void setText(QString const& text);
    // Replaces the feature lines, one "- feature" line each, in the list's order.
    void setFeatures(QList<QString> const& features);
    QList<QString> featureLines() const;
    void setAcceptedButtonIcon(QString const& iconPath);
    void setAcceptedButtonText(QString const& text);
    void setRejectedButtonText(QString const& text);

signals:
    void accepted();
    void rejected();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::tab_bar
