#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>

class QPainter;
class QPushButton;
class QWidget;

// The region of a point against a rectangle: 8 at or left of its left edge, 4 at or right of its right edge, 2 at or
// above its top, 1 at or below its bottom, or-ed; 0 strictly inside.
int rectCode(QPoint const& point, QRect const& rect);

// The modal full-screen dialog in which the user marks the part of the desktop a custom-area screen source captures:
// a frozen picture of the primary screen, dimmed outside the selection, whose sides and corners are dragged from
// the region they face. The selection is read with selectedArea() after exec() returns Accepted.
class CustomAreaSelection : public QDialog
{
    Q_OBJECT

public:
    explicit CustomAreaSelection(int mode);
    ~CustomAreaSelection() override;

    // Global screen coordinates, inclusive edges.
    QRect selectedArea() const;

public slots:
    void onOkButtonClicked();
    void onCancelButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dragTo(QPoint const& global);
    void placeButtonBox();

    int dragging = 0;
    bool hintVisible = true;
    QImage screenshot;
    QRect selection;
    int mode = 0;
    QRect screen;
    QRect mainDisplay;
    int grabCode = 0;
    int grabOffsetX = 0;
    int grabOffsetY = 0;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QWidget* buttonBox = nullptr;
};

void paintFrame(QPainter& painter, QRect const& selection, QRect const& screen);
