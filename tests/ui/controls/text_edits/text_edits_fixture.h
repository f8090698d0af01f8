#pragma once

#include "tests/ui/themed_widgets.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <memory>
#include <vector>

namespace test_support {

// A window that keeps the wheel events its children pass on.
class WheelRecordingWindow : public QWidget
{
public:
    std::vector<int> wheelDeltas;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        wheelDeltas.push_back(event->angleDelta().y());
        event->accept();
    }
};

// A shown, active window holding the control under test above a second widget that can take the focus away.
class TextEditsFixture : public ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        window = std::make_unique<WheelRecordingWindow>();
        layout = new QVBoxLayout(window.get());
        other = new QWidget(window.get());
        other->setFocusPolicy(Qt::StrongFocus);
        other->setFixedHeight(20);
        layout->addWidget(other);
    }

    void TearDown() override
    {
        window.reset();
        ThemedWidgets::TearDown();
    }

    // Puts the control above the other widget, shows the window and activates it.
    void place(QWidget* control)
    {
        layout->insertWidget(0, control);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }

    static void sendEnter(QWidget* widget)
    {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(widget, &enter);
    }

    static void sendLeave(QWidget* widget)
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }

    // Returns whether the widget took the wheel.
    static bool sendWheel(QWidget* widget, int delta)
    {
        QPointF const at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent wheel(at, QPointF(widget->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // As the window system sends it: only such a wheel event goes on to the parents that the field leaves it to.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // sendEvent would make it a program's event again.
        QApplication::instance()->notify(widget, &wheel);
        return wheel.isAccepted();
    }

    // The control drawn alone on a transparent picture.
    static QImage drawnAlone(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    }

    // A background of that size and colour with corners of that radius, as a control should draw it alone.
    static QImage roundedBackground(QSize const& size, double radius, QColor const& color)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
        return image;
    }

    // Every descendant of that class; the controls' classes without a meta-object of their own defeat findChildren.
    template <class T> static std::vector<T*> descendantsOfType(QObject const* parent)
    {
        std::vector<T*> found;
        for (QObject* const child : parent->findChildren<QObject*>())
            if (T* const t = dynamic_cast<T*>(child))
                found.push_back(t);
        return found;
    }

    std::unique_ptr<WheelRecordingWindow> window;
    QVBoxLayout* layout = nullptr;
    QWidget* other = nullptr;
};

} // namespace test_support
