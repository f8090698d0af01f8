#pragma once

// What the X server shows of a widget: the root window read with ImageMagick's import, cut to the widget. For the
// previews that is the picture a person sees, whichever way it reached the screen.

#include <QImage>
#include <QProcess>
#include <QWidget>

namespace live_screen {

inline QImage screenPicture(QWidget& widget)
{
    QProcess import;
    // As a binary PPM: the same pixels as a PNG, without the compression that cost the encoding and decoding
    // of each picture a third of a processor-second.
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("ppm:-")});
    if (!import.waitForFinished(20000)) {
        import.kill();
        import.waitForFinished();
        return {};
    }
    QImage const root = QImage::fromData(import.readAllStandardOutput(), "PPM");
    qreal const ratio = widget.devicePixelRatioF();
    QPoint const origin = widget.mapToGlobal(QPoint(0, 0)) * ratio;
    return root.copy(QRect(origin, widget.size() * ratio)).convertToFormat(QImage::Format_RGB32);
}

} // namespace live_screen
