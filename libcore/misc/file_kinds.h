#pragma once

#include <QString>
#include <QStringList>

// What kind of file a name stands for, decided by its suffix alone (nothing is read from the disk), and the suffix
// lists the open-file dialogs build their filters from. Lists hold lower-case suffixes without the dot, in the order
// the dialogs show them.
namespace core::misc {

QStringList imageExtensions();
QStringList videoExtensions();
QStringList audioExtensions();
QStringList presentationExtensions();
QStringList gameExtensions();
// Pictures that can be turned into an effect.
QStringList videoCustomEffectFileExtensions();
QStringList videoEffectFileExtensions();
QStringList effectExtensions();
QStringList videoEffectPackFileExtensions();
// Pictures accepted as a virtual background.
QStringList customVirtualBackgroundImageExtension();

QString audioPlaylistExtension();
QString pdfExtension();
QString videoPresetFileExtension();
QString projectFileExtension();
QString lowerThirdThemeExtension();

// The text after the last "." of the last path component, as written; empty when that component has none.
QString fileExtension(QString const& path);

// These compare the lower-cased suffix.
bool isImage(QString const& path);
bool isMovie(QString const& path);
bool isAudioFile(QString const& path);
bool isPresentation(QString const& path);
bool isVideoEffectFile(QString const& path);
bool isEffect(QString const& path);
bool isEffectPack(QString const& path);
// A background picture, or else a movie.
bool isSupportedByVirtualBackground(QString const& path);
bool isPdf(QString const& path);
bool isVideoPreset(QString const& path);
bool isProject(QString const& path);
bool isLowerThirdTheme(QString const& path);
// Compares the suffix as written: "list.M3U" is not a playlist.
bool isAudioPlaylist(QString const& path);

// An http, https, ftp or mms link (scheme in lower case) with no white space anywhere.
bool isUrl(QString text);
// A watch, shorts or short link of the web-video service with an eleven-character video identifier.
bool isYoutubeUrl(QString const& text);

} // namespace core::misc
