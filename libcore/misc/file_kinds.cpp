/*
 * Sorts file names into kinds by suffix and recognises links by regular expression. Most file
 * checks take the suffix from fileExtension(), lower-case it and look it up in the list or single
 * suffix that the matching getter returns, so the dialogs' filters and the checks share one
 * source. Nothing is kept between calls: lists and patterns are built anew each time.
 */
#include "libcore/misc/file_kinds.h"

#include <QFileInfo>
#include <QRegExp>

namespace core::misc {

namespace {

// The web-video service's hosts, written as regular-expression text.
constexpr char kVideoServiceHost[] = "www\\.youtube\\.com";
constexpr char kVideoServiceShortHost[] = "youtu\\.be";
constexpr char kVideoIdentifier[] = "[A-Za-z0-9_-]{11}";

// Only the path's suffix is lower-cased, so the list must already be in lower case: "Photo.JPG" is
// looked up as "jpg". A name without a suffix looks up the empty string, which none of the lists
// here holds.
bool suffixIn(QString const& path, QStringList const& suffixes)
{
    return suffixes.contains(fileExtension(path).toLower(), Qt::CaseSensitive);
}

bool suffixIs(QString const& path, QString const& suffix)
{
    return fileExtension(path).toLower() == suffix;
}

} // namespace

QStringList imageExtensions()
{
    return {"png", "jpg", "jpeg", "bmp", "gif", "ico", "tif", "tiff", "svg"};
}

QStringList videoExtensions()
{
    // "ogg" stands in the audio list too, so "a.ogg" passes both isMovie() and isAudioFile(); a
    // caller that wants one kind has to choose which check goes first.
    return {"avi",  "mpg", "mpeg", "mov",  "mp4",  "wmv",  "webm", "flv",   "3gp",   "3g2",   "3gp2", "3gpp",
            "amv",  "asf", "bin",  "divx", "drc",  "dv",   "f4v",  "gvi",   "gxf",   "iso",   "m1v",  "m2t",
            "m2ts", "m4v", "mkv",  "mp2",  "mp2v", "mp4v", "mpe",  "mpeg1", "mpeg2", "mpeg4", "mpv2", "mts",
            "mtv",  "mxf", "mxg",  "nsv",  "nuv",  "ogg",  "ogm",  "ogv",   "ogx",   "m2v",   "rec",  "rm",
            "rmvb", "tod", "ts",   "tts",  "vob",  "vro",  "vm",   "wtv",   "xesc",  "ps"};
}

QStringList audioExtensions()
{
    return {"mp3", "aiff", "flac", "m4a", "mpc", "ogg", "wav", "wma", "m4b", "m4p", "au", "sd2", "snd", "amr"};
}

QStringList presentationExtensions()
{
    return {"ppt", "pptx", "key"};
}

QStringList gameExtensions()
{
    return {"exe", "lnk"};
}

QStringList videoCustomEffectFileExtensions()
{
    // "webp" is here but not in imageExtensions(), so isImage() refuses a file that this list
    // admits.
    return {"png", "gif", "webp", "jpg"};
}

QStringList videoEffectFileExtensions()
{
    return {"vzv", "vze"};
}

QStringList effectExtensions()
{
    // The same two suffixes as videoEffectFileExtensions() in another order. The order does not
    // matter to a lookup, so isEffect() and isVideoEffectFile() agree on every path as long as
    // both lists hold the same suffixes.
    return {"vze", "vzv"};
}

QStringList videoEffectPackFileExtensions()
{
    return {"vzep"};
}

QStringList customVirtualBackgroundImageExtension()
{
    return {"png", "jpg", "jpeg", "bmp"};
}

QString audioPlaylistExtension()
{
    return QStringLiteral("m3u");
}

QString pdfExtension()
{
    return QStringLiteral("pdf");
}

QString videoPresetFileExtension()
{
    return QStringLiteral("vzbox");
}

QString projectFileExtension()
{
    return QStringLiteral("vzpro");
}

QString lowerThirdThemeExtension()
{
    return QStringLiteral("vzlt");
}

QString fileExtension(QString const& path)
{
    // Only the last suffix counts: "clip.tar.gz" gives "gz".
    return QFileInfo(path).suffix();
}

bool isImage(QString const& path)
{
    return suffixIn(path, imageExtensions());
}

bool isMovie(QString const& path)
{
    return suffixIn(path, videoExtensions());
}

bool isAudioFile(QString const& path)
{
    return suffixIn(path, audioExtensions());
}

bool isPresentation(QString const& path)
{
    return suffixIn(path, presentationExtensions());
}

bool isVideoEffectFile(QString const& path)
{
    return suffixIn(path, videoEffectFileExtensions());
}

bool isEffect(QString const& path)
{
    return suffixIn(path, effectExtensions());
}

bool isEffectPack(QString const& path)
{
    return suffixIn(path, videoEffectPackFileExtensions());
}

bool isSupportedByVirtualBackground(QString const& path)
{
    // The picture list is narrower than imageExtensions(): "a.gif" passes isImage() but is refused
    // here, since the movie list lacks "gif" as well.
    return suffixIn(path, customVirtualBackgroundImageExtension()) || isMovie(path);
}

bool isPdf(QString const& path)
{
    return suffixIs(path, pdfExtension());
}

bool isVideoPreset(QString const& path)
{
    return suffixIs(path, videoPresetFileExtension());
}

bool isProject(QString const& path)
{
    return suffixIs(path, projectFileExtension());
}

bool isLowerThirdTheme(QString const& path)
{
    return suffixIs(path, lowerThirdThemeExtension());
}

bool isAudioPlaylist(QString const& path)
{
    return fileExtension(path) == audioPlaylistExtension();
}

bool isUrl(QString text)
{
    QRegExp pattern(QStringLiteral("^(http|https|ftp|mms)://\\S+"), Qt::CaseSensitive, QRegExp::RegExp);
    return pattern.exactMatch(text);
}

bool isYoutubeUrl(QString const& text)
{
    // In the watch pattern, ".*" lets other parameters stand between the host and "v=", as in
    // "/watch?list=x&v=" followed by the identifier.
    QString const host = QLatin1String(kVideoServiceHost);
    QString const identifier = QLatin1String(kVideoIdentifier);
    // Watch links are the common case, so they are tried first.
    QString const patterns[] = {
        host + QStringLiteral("/.*v=") + identifier,
        QLatin1String(kVideoServiceShortHost) + QStringLiteral("/") + identifier,
        host + QStringLiteral("/shorts/") + identifier,
    };
    for (QString const& patternText : patterns) {
        QRegExp pattern(patternText, Qt::CaseSensitive, QRegExp::RegExp);
        // Unlike isUrl(), a match anywhere in the text is enough, so a scheme before the host and
        // parameters after the identifier do no harm.
        if (pattern.indexIn(text) != -1) {
            return true;
        }
    }
    return false;
}

} // namespace core::misc
