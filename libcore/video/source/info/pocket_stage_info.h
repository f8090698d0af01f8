#pragma once

#include "libcore/video/source/info/info.h"

namespace core::video::source::info {

// A phone streaming over the peer-to-peer link, found by its device identifier; its crop is kept for the device.
class PocketStageInfo : public DurationInfo
{
    Q_OBJECT

public:
    PocketStageInfo(QString const& name, QString const& guid, int apiVersion);
    ~PocketStageInfo() override;

    QString guid() const { return m_guid; }

    // The version of the link the phone speaks.
    int apiVersion() const { return m_apiVersion; }
    void setApiVersion(int apiVersion);

    bool hasError() const { return m_hasError; }
    void setError(bool hasError);

    bool compare(Info const* other) const override;

signals:
    void hasErrorChanged(bool hasError);

private:
    QString const m_guid;
    int m_apiVersion;
    bool m_hasError = false;
};

} // namespace core::video::source::info
