#include "libcore/media/p2p/channel/sdp_modifier.h"

#include "libcore/log/log_wrapper.h"

#include <QStringList>

#include <algorithm>

namespace core::media::p2p::channel {

namespace {

constexpr vz::log::Channel kModule = vz::log::Channel::Media;

QString withoutCarriageReturn(QString line)
{
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// An RTP payload type: a decimal number of 0 to 127.
bool isPayloadType(QString const& token)
{
    if (token.isEmpty() || token.size() > 3)
        return false;
    for (QChar c : token) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return token.toInt() <= 127;
}

// The payload types of an m= line (its tokens from the fourth on, line end left out), or false when one of them is
// not a payload type or the line has fewer than four tokens.
bool payloadsOf(QString const& line, QStringList& payloads)
{
    QStringList const tokens = withoutCarriageReturn(line).split(QLatin1Char(' '));
    if (tokens.size() < 4)
        return false;
    payloads = tokens.mid(3);
    return std::all_of(payloads.begin(), payloads.end(), isPayloadType);
}

} // namespace

QString SDPModifier::run(QString const& sdp) const
{
    if (codec_.isEmpty())
        return sdp;
    VZ_LOG(P7::Info, kModule) << "SDP modification: " << codec_;

    QStringList lines = sdp.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString const prefix = codec_ + QLatin1Char('/');
    int video = -1;
    QString payload;
    QStringList offered;
    bool numeric = true;
    for (int i = 0; i < lines.size(); ++i) {
        QString const& line = lines[i];
        if (video == -1) {
            if (line.startsWith(QLatin1String("m=video"))) {
                video = i;
                numeric = payloadsOf(line, offered);
            }
            continue;
        }
        // The video section ends at the next media line; an rtpmap past it maps another section's payloads.
        if (line.startsWith(QLatin1String("m=")))
            break;
        if (!line.startsWith(QLatin1String("a=rtpmap:")))
            continue;
        QStringList const parts = withoutCarriageReturn(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 2 || !parts[1].startsWith(prefix))
            continue;
        QString const candidate = parts[0].mid(9);
        // Only a payload type the video line offers: another would add one the section does not describe.
        if (numeric && isPayloadType(candidate) && offered.contains(candidate)) {
            payload = candidate;
            break;
        }
    }
    if (video == -1 || payload.isEmpty() || !numeric) {
        VZ_LOG(P7::Info, kModule) << "SDP modification failed: " << video << " " << payload;
        return sdp;
    }

    QString const& line = lines[video];
    bool const carriageReturn = line.endsWith(QLatin1Char('\r'));
    QStringList const tokens = withoutCarriageReturn(line).split(QLatin1Char(' '));
    if (tokens.size() < 4)
        return sdp;
    QStringList rewritten = tokens.mid(0, 3);
    rewritten.append(payload);
    for (int i = 3; i < tokens.size(); ++i) {
        if (tokens[i] != payload)
            rewritten.append(tokens[i]);
    }
    lines[video] = rewritten.join(QLatin1Char(' ')) + (carriageReturn ? QStringLiteral("\r") : QString());

    // The line must still offer exactly what it offered, each payload type once, the preferred one first.
    QStringList after;
    bool sound = payloadsOf(lines[video], after) && after.first() == payload;
    QStringList sortedAfter = after;
    QStringList sortedBefore = offered;
    std::sort(sortedAfter.begin(), sortedAfter.end());
    std::sort(sortedBefore.begin(), sortedBefore.end());
    sound = sound && sortedAfter == sortedBefore && after.removeDuplicates() == 0;
    if (!sound) {
        VZ_LOG(P7::Warning, kModule)
            << "SDP modification failed: the video line would not offer the same payload types";
        return sdp;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace core::media::p2p::channel
