#pragma once

#include <QString>

namespace core::media::p2p::channel {

// Rewrites a local session description so that the video section offers the preferred codec first: the payload
// type that the video section's own rtpmap lines give the codec moves to the front of the m=video line, the others
// keep their order. Anything else stays as it was, line ends too (blank lines are dropped and the text ends with one
// line feed). When the description cannot be rewritten soundly (no video section, the codec not offered there,
// payload types that are not numbers), or the rewritten line would not list the same payload types, the
// description comes back unchanged.
class SDPModifier
{
public:
    explicit SDPModifier(QString codec = QString()) : codec_(std::move(codec)) {}

    QString const& codec() const { return codec_; }
    void setCodec(QString codec) { codec_ = std::move(codec); }

    QString run(QString const& sdp) const;

private:
    QString codec_;
};

} // namespace core::media::p2p::channel
