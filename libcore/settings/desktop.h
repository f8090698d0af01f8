#pragma once

#include <QObject>

#include <memory>

namespace core::settings {

// The screen-capture options, kept in the settings store under the root's child "desktop".
class Desktop : public QObject
{
    Q_OBJECT

public:
    Desktop();
    ~Desktop() override;

    // Read by the capture threads while the UI may change it.
    bool isCursorCaptureEnabled() const;
    void enableCursorCapture(bool enabled);

signals:
    void cursorCaptureEnabledChanged(bool enabled);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings
