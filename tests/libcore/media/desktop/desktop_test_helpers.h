#pragma once

// Waiting on what the capture threads do, and driving X client windows with the tools a user would have.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <thread>

namespace desktop_test {

// Polls until the condition holds, for at most the time-out; generous, since capture threads run late on a loaded
// machine.
inline bool waitFor(std::function<bool()> const& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(15))
{
    auto const end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Runs a tool to its end; its output, or a null array when it failed.
inline QByteArray runTool(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    QByteArray output = process.readAllStandardOutput();
    if (output.isNull())
        output = QByteArray("");
    return output;
}

inline bool xdotool(QStringList const& arguments)
{
    return !runTool(QStringLiteral("xdotool"), arguments).isNull();
}

// The window's contents as xwininfo reports them: absolute upper-left corner, width and height.
inline QRect xwininfoBounds(unsigned int window)
{
    QString const text =
        QString::fromUtf8(runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)}));
    auto number = [&text](char const* label) {
        QRegularExpression const pattern(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
        QRegularExpressionMatch const match = pattern.match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
}

// Every pixel of the rectangle has the colour; the failure names the first one that does not.
inline bool allPixels(QImage const& image, QRect const& rect, QRgb value, QString* failure = nullptr)
{
    if (image.isNull()) {
        if (failure)
            *failure = QStringLiteral("the image is null");
        return false;
    }
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != value) {
                if (failure)
                    *failure = QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                   .arg(x)
                                   .arg(y)
                                   .arg(image.pixel(x, y), 8, 16, QLatin1Char('0'))
                                   .arg(value, 8, 16, QLatin1Char('0'));
                return false;
            }
        }
    }
    return true;
}

} // namespace desktop_test
