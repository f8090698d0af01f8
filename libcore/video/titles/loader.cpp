/*
 * Turns a title package, a zip with a JSON description and SVG pictures, into a record, a list of
 * frames and a thumbnail held in the loader's members. The description is parsed first, because it
 * names the pictures to read and holds the colours that are written into them. A picture passes
 * through the size check, the SVG guard and the placeholder filling before it is kept. The getters
 * hand out what the last load left in the members, so their results are meaningful after load
 * returned true; a load that fails midway can leave the record partly filled.
 */
#include "libcore/video/titles/loader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/zip_reader.h"
#include "libcore/video/titles/font_family_checker.h"
#include "libcore/video/titles/names.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <exception>
#include <limits>

namespace core::video::lower_third {

namespace {

constexpr vz::log::Channel loaderLogModule = vz::log::Channel::Titles;
QString const metaInfoName = QStringLiteral("meta-info.json");
// The description, the general SVG and the frames, and room for the odd file a package maker adds.
constexpr int maxTitlePackageEntries = maxAnimationFrames + 64;

// These are matched byte for byte, braces included, anywhere in the SVG, so a variant with spaces
// or other letter case stays in the picture as plain text.
char const titleBackgroundColorPlaceholder[] = "{title-background-color}";
char const titleBackgroundOpacityPlaceholder[] = "{title-background-opacity}";
char const subtitleBackgroundColorPlaceholder[] = "{subtitle-background-color}";
char const subtitleBackgroundOpacityPlaceholder[] = "{subtitle-background-opacity}";

QString const fallbackFontFamily = QStringLiteral("Roboto");

// A double as the int it truncates to; nothing beyond the range of int.
std::optional<int> truncatedInt(double value)
{
    // Converting a double outside the range of int is undefined behaviour in C++, so the range is
    // tested before the cast. The bounds lie one beyond the limits and are themselves excluded,
    // because truncation goes towards zero: 2147483647.9 still gives 2147483647, while
    // 2147483648.0 gives nothing.
    if (!std::isfinite(value) || value <= double(std::numeric_limits<int>::min()) - 1.0 ||
        value >= double(std::numeric_limits<int>::max()) + 1.0)
        return std::nullopt;
    return int(std::trunc(value));
}

// QColor itself would also take names such as "red" and the eight-digit form with alpha. Both are
// refused here, so the opacity of a colour comes from its own field alone: "#336699" passes,
// "#80336699" does not.
bool isColorName(QJsonValue const& value)
{
    // The whole string: a colour name with anything around it would read as an invalid colour.
    static QRegularExpression const pattern(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    return value.isString() && pattern.match(value.toString()).hasMatch();
}

void logCanNotParse(QString const& key)
{
    VZ_LOG(P7::Error, loaderLogModule) << "Can not parse " << key << " field in " << metaInfoName;
}

// Title and subtitle go through the same parseTitle, which is not told which of the two it reads;
// that is why the line names both.
void logBlockProblem(P7::TraceLevel level, QString const& key)
{
    VZ_LOG(level, loaderLogModule) << "title"
                                   << " or "
                                   << "subtitle"
                                   << " field has problem with " << key << " field";
}

// The index of the first entry of that name (as the reader's lookup by name finds it), or -1.
int entryIndex(misc::ZipReader const& zip, QString const& name)
{
    int const count = zip.fileCount();
    for (int i = 0; i < count; ++i) {
        if (zip.fileName(unsigned(i)) == name)
            return i;
    }
    return -1;
}

// The entry's bytes when it is there, within maxSize and read whole; why says what else.
std::optional<QByteArray> readEntry(misc::ZipReader const& zip, QString const& name, qint64 maxSize, QString* why)
{
    // The name is looked up first because size and data are asked for by index, and -1 cast to
    // unsigned would be a huge index.
    int const index = entryIndex(zip, name);
    if (index < 0) {
        *why = QStringLiteral("no such entry");
        return std::nullopt;
    }
    qint64 const declared = zip.fileSize(unsigned(index));
    // The declared size is compared before anything is inflated, so an entry over its limit costs
    // no memory. An entry of exactly maxSize bytes is still read.
    if (declared > maxSize) {
        *why = QStringLiteral("it inflates to %1 bytes, more than %2").arg(declared).arg(maxSize);
        return std::nullopt;
    }
    QByteArray bytes = zip.unzipFile(unsigned(index));
    // The declared size bounded the read above, so data of any other length is turned down. An
    // entry declared with 0 bytes that yields none passes as an empty array, not as nullopt;
    // callers that need content must test for emptiness themselves.
    if (bytes.size() != declared) {
        *why = QStringLiteral("its data is damaged");
        return std::nullopt;
    }
    return bytes;
}

} // namespace

// The creator may be null; load then leaves the thumbnail a null image. The reading direction is
// fixed for the life of the loader and affects the title's outer rectangle as well as the
// thumbnail.
Loader::Loader(std::shared_ptr<IThumbnailCreator> thumbnailCreator, bool rightToLeft)
    : m_thumbnailCreator(std::move(thumbnailCreator)), m_rightToLeft(rightToLeft)
{}

Loader::~Loader() = default;

bool Loader::load(QString const& path)
{
    // Everything from an earlier load is dropped before the first check, so a failed load cannot
    // show the previous package's frames or thumbnail. m_path is set here too because the helpers
    // below put it in their log lines.
    m_metaInfo = MetaInfo();
    m_animationFiles.clear();
    m_thumbnail = QImage();
    m_path = path;

    if (!QFileInfo(path).isFile()) {
        VZ_LOG(P7::Error, loaderLogModule) << "File not found: " << path;
        return false;
    }

    try {
        // The reader lives only inside this block, so all pictures have to be read before it ends.
        // The try spans its construction and each later read, which turns a std::exception from
        // any of them into a false result.
        misc::ZipReader const zip(path, misc::ZipLimits::withCap(maxTitlePackageInflated));
        // The limit works out at 1000 + 64 = 1064 entries. It is tested before the searches by
        // name, since each of those walks the entries one after another.
        if (zip.fileCount() > maxTitlePackageEntries) {
            VZ_LOG(P7::Error, loaderLogModule) << "Title package holds " << zip.fileCount() << " entries, more than "
                                               << maxTitlePackageEntries << ": " << path;
            return false;
        }
        QString why;
        std::optional<QByteArray> const meta = readEntry(zip, metaInfoName, maxMetaInfoSize, &why);
        if (!meta) {
            VZ_LOG(P7::Error, loaderLogModule)
                << "Can not unzip: " << metaInfoName << " from: " << path << " (" << why << ")";
            return false;
        }
        if (!parseMetaInfo(*meta))
            return false;
        // The name argument refers to the name inside the very file being filled, so readSvgFile
        // must not change file.name to something else while it still uses name. parseMetaInfo has
        // to run before this: it sets that name and the background colours for the placeholders.
        if (!readSvgFile(zip, m_metaInfo.generalSvgFile.name, m_metaInfo.generalSvgFile))
            return false;
        // readSvgFile accepts an empty entry and returns true, so the general picture needs this
        // extra test. It also catches a picture whose data was cleared after the placeholders were
        // filled.
        if (m_metaInfo.generalSvgFile.data.isEmpty()) {
            VZ_LOG(P7::Error, loaderLogModule) << "General SVG file is empty in: " << m_metaInfo.generalSvgFile.name;
            return false;
        }
        // The creator gets the record as it stands now: rectangles already corrected and mirrored,
        // but the package path and hasCustomAnimation not yet set, and the animation type still
        // the one in the description.
        if (m_thumbnailCreator)
            m_thumbnail = m_thumbnailCreator->create(m_metaInfo.generalSvgFile.data, m_metaInfo, m_rightToLeft);
        m_metaInfo.vzlt2Path = path;
        // A frame that cannot be read is left out and the load goes on, unlike the general
        // picture. The step is in the body because erase already returns the following frame; a
        // step in the loop header would skip that one.
        for (auto frame = m_animationFiles.begin(); frame != m_animationFiles.end();) {
            if (readSvgFile(zip, frame->name, *frame))
                ++frame;
            else
                frame = m_animationFiles.erase(frame);
        }
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, loaderLogModule)
            << "Can not unzip: " << metaInfoName << " from: " << path << " (" << e.what() << ")";
        return false;
    }

    // This has to wait until unreadable frames are gone. If a Custom package lists three frames
    // and none can be read, the flag is false and the type becomes Crossfade. A package of another
    // type that has readable frames keeps its type, with the flag true.
    m_metaInfo.hasCustomAnimation = !m_animationFiles.empty();
    if (m_metaInfo.animationType == AnimationType::Custom && m_animationFiles.empty())
        m_metaInfo.animationType = AnimationType::Crossfade;
    return true;
}

MetaInfo Loader::getMetaInfo() const
{
    return m_metaInfo;
}

AnimationFiles Loader::getAnimationSvgFiles() const
{
    return m_animationFiles;
}

SvgFile Loader::getGeneralSvgFile() const
{
    return m_metaInfo.generalSvgFile;
}

QImage Loader::getThumbnail() const
{
    return m_thumbnail;
}

bool Loader::parseMetaInfo(QByteArray const& bytes)
{
    // Malformed JSON, or a root that is not an object, yields an empty object here, so it fails at
    // the first required key below. "subtitle" is not in that list, yet a package without it is
    // refused all the same, because parseTitle returns false for anything but an object, even when
    // show-subtitle is false.
    QJsonObject const root = QJsonDocument::fromJson(bytes).object();
    for (char const* key :
         {"svg-file", "rect-position", "animation-type", "title", "show-subtitle", "text-scrolling"}) {
        if (!root.contains(QLatin1String(key))) {
            VZ_LOG(P7::Error, loaderLogModule) << "Meta file does not contain required: " << key;
            return false;
        }
    }

    if (!parseAnimationFiles(root.value(QLatin1String("animation-files"))))
        return false;

    QJsonValue const svgFile = root.value(QLatin1String("svg-file"));
    if (!svgFile.isString() || svgFile.toString().isEmpty()) {
        logCanNotParse(QStringLiteral("svg-file"));
        return false;
    }
    m_metaInfo.generalSvgFile.name = svgFile.toString();

    QJsonValue const name = root.value(QLatin1String("name"));
    if (name.isString()) {
        m_metaInfo.name = name.toString();
        if (m_metaInfo.name.size() > maxTitleTextLength) {
            VZ_LOG(P7::Warning, loaderLogModule)
                << "name"
                << " is " << m_metaInfo.name.size() << " characters long, cut to " << maxTitleTextLength;
            m_metaInfo.name.truncate(maxTitleTextLength);
        }
    }

    // The corrections must come before the mirroring, which uses both x and width. For right to
    // left, x = -0.1 and width = 0.1 first become 0 and 0.2, and then x = 1 - 0 - 0.2 = 0.8. Only
    // this outer rectangle is mirrored here; those of the title and subtitle keep the values in
    // the package.
    RectPosition& rect = m_metaInfo.rectPosition;
    if (!parseRectPosition(root.value(QLatin1String("rect-position")), rect)) {
        logCanNotParse(QStringLiteral("rect-position"));
        return false;
    }
    if (rect.x < 0) {
        VZ_LOG(P7::Warning, loaderLogModule) << "rect-position"
                                             << " contains negative x for title rectangle = " << rect.x << " fixed";
        rect.x = 0;
    }
    if (rect.y < 0) {
        VZ_LOG(P7::Error, loaderLogModule) << "rect-position"
                                           << " contains negative y for title rectangle = " << rect.y << " fixed";
        rect.y = 0;
    }
    if (rect.width < 0.2) {
        VZ_LOG(P7::Error, loaderLogModule)
            << "rect-position"
            << " contains incorrect width for title rectangle = " << rect.width << " fixed";
        rect.width = 0.2;
    }
    if (m_rightToLeft)
        rect.x = 1 - rect.x - rect.width;

    // toString gives an empty string for a value of another type, so the separate isString test
    // refuses such a value whatever the lookup makes of an empty name. The text-scrolling and
    // align fields are handled the same way.
    std::optional<AnimationType> const animationType =
        animationTypeFromName(root.value(QLatin1String("animation-type")).toString());
    if (!root.value(QLatin1String("animation-type")).isString() || !animationType) {
        logCanNotParse(QStringLiteral("animation-type"));
        return false;
    }
    m_metaInfo.animationType = *animationType;

    if (!parseTitle(root.value(QLatin1String("title")), QCoreApplication::translate("Mix", "Your title text here"),
                    m_metaInfo.title))
        return false;

    QJsonValue const showSubtitle = root.value(QLatin1String("show-subtitle"));
    if (!showSubtitle.isBool()) {
        logCanNotParse(QStringLiteral("show-subtitle"));
        return false;
    }
    m_metaInfo.showSubtitle = showSubtitle.toBool();

    if (!parseTitle(root.value(QLatin1String("subtitle")),
                    QCoreApplication::translate("Mix", "Your subtitle text here"), m_metaInfo.subtitle))
        return false;

    QJsonValue const scrolling = root.value(QLatin1String("text-scrolling"));
    std::optional<TextScrolling> const textScrolling = textScrollingFromName(scrolling.toString());
    if (!scrolling.isString() || !textScrolling) {
        logCanNotParse(QStringLiteral("text-scrolling"));
        return false;
    }
    m_metaInfo.textScrolling = *textScrolling;

    m_metaInfo.autoTurnOffAfterSec = 0;
    if (root.contains(QLatin1String("auto-turn-off-after-sec"))) {
        // A value that is not a number reads as 0. The bounds are applied before truncation: 90.7
        // gives 90, -5 gives -1 and 100000 gives 86400.
        double const seconds = root.value(QLatin1String("auto-turn-off-after-sec")).toDouble();
        m_metaInfo.autoTurnOffAfterSec =
            truncatedInt(qBound(-1.0, seconds, double(maxAutoTurnOffAfterSec))).value_or(0);
    }
    return true;
}

// Only too many frames make this return false and end the load. A missing or non-array value means
// no custom frames, and a faulty element is logged and skipped. Accepted frames keep the order of
// the array; they are not sorted by timestamp.
bool Loader::parseAnimationFiles(QJsonValue const& value)
{
    if (!value.isArray())
        return true;
    QJsonArray const frames = value.toArray();
    if (frames.size() > maxAnimationFrames) {
        VZ_LOG(P7::Error, loaderLogModule)
            << "animation-files"
            << " holds " << frames.size() << " frames, more than " << maxAnimationFrames << " in: " << m_path;
        return false;
    }
    QSet<QString> names;
    QString const problem = QStringLiteral("animation-files field has problem with ");
    for (QJsonValue const& element : frames) {
        if (!element.isObject()) {
            VZ_LOG(P7::Error, loaderLogModule) << "animation-files"
                                               << " field is not an JSON object";
            continue;
        }
        QJsonObject const frame = element.toObject();
        bool complete = true;
        for (char const* key : {"svg-file", "timestamp-ms"}) {
            if (!frame.contains(QLatin1String(key))) {
                VZ_LOG(P7::Error, loaderLogModule) << "animation-files"
                                                   << " field does not contain required: " << key;
                complete = false;
                break;
            }
        }
        if (!complete)
            continue;

        QJsonValue const svgFile = frame.value(QLatin1String("svg-file"));
        if (!svgFile.isString()) {
            VZ_LOG(P7::Error, loaderLogModule) << problem << "svg-file"
                                               << " field";
            continue;
        }
        QString const name = svgFile.toString();
        if (name.isEmpty()) {
            VZ_LOG(P7::Error, loaderLogModule) << problem << "svg-file"
                                               << " field. It is empty.";
            continue;
        }
        if (names.contains(name)) {
            VZ_LOG(P7::Error, loaderLogModule) << problem << "svg-file"
                                               << " field. Found already parsed file: " << name;
            continue;
        }

        QJsonValue const timestamp = frame.value(QLatin1String("timestamp-ms"));
        if (!timestamp.isDouble()) {
            VZ_LOG(P7::Error, loaderLogModule) << problem << "timestamp-ms"
                                               << " field";
            continue;
        }
        // The fraction is cut off before the test for zero, so 0.4 becomes 0 and the frame is
        // dropped just like one with a written 0.
        std::optional<int> const ms = truncatedInt(timestamp.toDouble());
        if (!ms) {
            VZ_LOG(P7::Error, loaderLogModule) << problem << "timestamp-ms"
                                               << " field. Out of range: " << timestamp.toDouble();
            continue;
        }
        if (*ms == 0) {
            VZ_LOG(P7::Error, loaderLogModule) << problem << "timestamp-ms"
                                               << " field. Timestamp = 0";
            continue;
        }
        // The name is recorded only once the whole element has passed. If "a.svg" comes first with
        // timestamp 0 and again with 40, the first is dropped and the second is kept; of two valid
        // elements with the same name the first wins.
        names.insert(name);
        AnimationFile file;
        file.name = name;
        file.timestampMs = *ms;
        m_animationFiles.push_back(file);
    }
    return true;
}

// The four numbers are x, y, width and height in that order, and an element that is not a number
// counts as 0. They are written straight into rect, so after a false result it may be partly
// changed and should not be used. A negative x or y passes, since parseMetaInfo corrects it for
// the outer rectangle, while a negative size is refused.
bool Loader::parseRectPosition(QJsonValue const& value, RectPosition& rect) const
{
    QJsonArray const values = value.toArray();
    if (!value.isArray() || values.size() != 4)
        return false;
    double* fields[] = {&rect.x, &rect.y, &rect.width, &rect.height};
    for (int i = 0; i < 4; ++i) {
        double const number = values.at(i).toDouble(0.0);
        if (!std::isfinite(number) || std::abs(number) > maxRectValue) {
            VZ_LOG(P7::Error, loaderLogModule) << "rect-position"
                                               << " contains a value out of range " << number;
            return false;
        }
        *fields[i] = number;
    }
    if (rect.width < 0) {
        VZ_LOG(P7::Error, loaderLogModule) << "rect-position"
                                           << " contains negative width " << rect.width;
        return false;
    }
    if (rect.height < 0) {
        VZ_LOG(P7::Error, loaderLogModule) << "rect-position"
                                           << " contains negative height " << rect.height;
        return false;
    }
    return true;
}

// Returns false where a required field is missing or unusable, which ends the load. Text opacity,
// the font fields and the text have fallbacks instead, so a block without them is still accepted.
bool Loader::parseTitle(QJsonValue const& value, QString const& defaultText, Title& title) const
{
    if (!value.isObject())
        return false;
    QJsonObject const block = value.toObject();
    for (char const* key : {"rect-position", "text-color", "background-color", "background-opacity", "align"}) {
        if (!block.contains(QLatin1String(key))) {
            VZ_LOG(P7::Error, loaderLogModule) << "title"
                                               << " or "
                                               << "subtitle"
                                               << " field does not contain required: " << key;
            return false;
        }
    }

    if (!parseRectPosition(block.value(QLatin1String("rect-position")), title.rectPosition)) {
        logBlockProblem(P7::Error, QStringLiteral("rect-position"));
        return false;
    }

    QJsonValue const textColor = block.value(QLatin1String("text-color"));
    if (!isColorName(textColor)) {
        logBlockProblem(P7::Error, QStringLiteral("text-color"));
        return false;
    }
    title.textColor = QColor(textColor.toString());

    QJsonValue const textOpacity = block.value(QLatin1String("text-opacity"));
    // This must follow the assignment of textColor, which replaces the alpha as well. Values
    // outside 0 to 1 are clamped, so 1.5 becomes opaque; a missing value is logged and also ends
    // as opaque.
    if (textOpacity.isDouble()) {
        title.textColor.setAlphaF(qBound(0.0, textOpacity.toDouble(), 1.0));
    } else {
        logBlockProblem(P7::Error, QStringLiteral("text-opacity"));
        title.textColor.setAlphaF(1.0);
    }

    QJsonValue const backgroundColor = block.value(QLatin1String("background-color"));
    if (!isColorName(backgroundColor)) {
        logBlockProblem(P7::Error, QStringLiteral("background-color"));
        return false;
    }
    title.backgroundColor = QColor(backgroundColor.toString());

    QJsonValue const backgroundOpacity = block.value(QLatin1String("background-opacity"));
    if (!backgroundOpacity.isDouble()) {
        logBlockProblem(P7::Error, QStringLiteral("background-opacity"));
        return false;
    }
    title.backgroundColor.setAlphaF(qBound(0.0, backgroundOpacity.toDouble(), 1.0));

    QFont font;
    QString family = fallbackFontFamily;
    QJsonValue const fontFamily = block.value(QLatin1String("font-family"));
    // A family the checker does not know falls back without a log line, as does a missing field; a
    // value of another type is logged and falls back too.
    if (fontFamily.isString()) {
        if (FontFamilyChecker::instance().exists(fontFamily.toString()))
            family = fontFamily.toString();
    } else if (!fontFamily.isUndefined()) {
        logBlockProblem(P7::Info, QStringLiteral("font-family"));
    }
    font.setFamily(family);

    QJsonValue const fontStyle = block.value(QLatin1String("font-style"));
    if (!fontStyle.isString() && !fontStyle.isUndefined())
        logBlockProblem(P7::Info, QStringLiteral("font-style"));
    // A style or weight the lookup does not know becomes the normal one, so a misspelt name
    // changes the look but never fails the load.
    font.setStyle(fontStyleFromName(fontStyle.toString()).value_or(QFont::StyleNormal));

    QJsonValue const fontWeight = block.value(QLatin1String("font-weight"));
    if (!fontWeight.isString() && !fontWeight.isUndefined())
        logBlockProblem(P7::Info, QStringLiteral("font-weight"));
    font.setWeight(fontWeightFromName(fontWeight.toString()).value_or(QFont::Normal));
    title.font = font;

    QJsonValue const align = block.value(QLatin1String("align"));
    std::optional<TextAlign> const textAlign = textAlignFromName(align.toString());
    if (!align.isString() || !textAlign) {
        logBlockProblem(P7::Error, QStringLiteral("align"));
        return false;
    }
    title.align = *textAlign;

    // A missing, empty or non-string text takes the translated default, so the text is empty only
    // if that default is. The length is checked afterwards and so covers the default too; size
    // counts UTF-16 units, in which an emoji usually takes two or more.
    title.text = block.value(QLatin1String("text")).toString();
    if (title.text.isEmpty())
        title.text = defaultText;
    if (title.text.size() > maxTitleTextLength) {
        VZ_LOG(P7::Warning, loaderLogModule)
            << "text"
            << " is " << title.text.size() << " characters long, cut to " << maxTitleTextLength;
        title.text.truncate(maxTitleTextLength);
    }
    return true;
}

// Reads one picture, has it cleaned and fills its placeholders from m_metaInfo, so the colours
// must already be parsed. False means the entry is missing, too large, damaged or refused by the
// guard: load then gives up for the general picture but merely drops a frame.
bool Loader::readSvgFile(misc::ZipReader const& zip, QString const& name, SvgFile& file) const
{
    QString why;
    std::optional<QByteArray> const bytes = readEntry(zip, name, maxSvgFileSize, &why);
    if (!bytes) {
        VZ_LOG(P7::Error, loaderLogModule) << "Can not unzip: " << name << " from: " << m_path << " (" << why << ")";
        return false;
    }
    file.name = name;
    file.data = *bytes;
    if (bytes->isEmpty())
        return true;

    // What is rendered, and what a save writes back, is only ever the cleaned form.
    std::optional<QByteArray> const safe = safeSvgData(*bytes, &why);
    if (!safe) {
        VZ_LOG(P7::Error, loaderLogModule) << "SVG file " << name << " can not be used: " << why << ", in: " << m_path;
        file.data.clear();
        return false;
    }
    if (safe->size() != bytes->size() || *safe != *bytes)
        VZ_LOG(P7::Warning, loaderLogModule)
            << "SVG file " << name << " refers to other files; the references are dropped"
            << ", in: " << m_path;
    file.data = *safe;

    // The search runs on the cleaned bytes, so a placeholder that stood only in a removed part
    // does not count. sourceData keeps the cleaned SVG with its placeholders still in it, which
    // allows a later refill with other colours; a picture without placeholders gets no such copy
    // here.
    bool const titleColor = file.data.contains(titleBackgroundColorPlaceholder);
    bool const titleOpacity = file.data.contains(titleBackgroundOpacityPlaceholder);
    bool const subtitleColor = file.data.contains(subtitleBackgroundColorPlaceholder);
    bool const subtitleOpacity = file.data.contains(subtitleBackgroundOpacityPlaceholder);
    if (titleColor || titleOpacity || subtitleColor || subtitleOpacity) {
        file.sourceData = file.data;
        processSvgPlaceholders(titleColor, titleOpacity, subtitleColor, subtitleOpacity, m_metaInfo, file);
    }
    return true;
}

void Loader::processSvgPlaceholders(bool titleColor, bool titleOpacity, bool subtitleColor, bool subtitleOpacity,
                                    MetaInfo const& metaInfo, SvgFile& file)
{
    // Six significant digits are written, always with a dot as the decimal separator whatever the
    // locale, as SVG requires. QColor stores alpha in 16 bits, so an opacity of 0.5 comes out as
    // 0.500008.
    auto const opacityText = [](QColor const& color) { return QString::number(color.alphaF(), 'g', 6).toLatin1(); };
    // Filling starts from sourceData, never from file.data, where an earlier call has already
    // replaced the placeholders; the caller must therefore have set sourceData. A placeholder
    // whose argument is false stays in the text, and the file's own flags are only ever set here,
    // not cleared.
    QByteArray data = file.sourceData;
    if (titleColor) {
        file.hasTitleBackgroundColor = true;
        // name() gives "#rrggbb" without the alpha, which is why the opacity has a placeholder of
        // its own.
        data.replace(titleBackgroundColorPlaceholder, metaInfo.title.backgroundColor.name().toLatin1());
    }
    if (titleOpacity) {
        file.hasTitleBackgroundOpacity = true;
        data.replace(titleBackgroundOpacityPlaceholder, opacityText(metaInfo.title.backgroundColor));
    }
    if (subtitleColor) {
        file.hasSubtitleBackgroundColor = true;
        data.replace(subtitleBackgroundColorPlaceholder, metaInfo.subtitle.backgroundColor.name().toLatin1());
    }
    if (subtitleOpacity) {
        file.hasSubtitleBackgroundOpacity = true;
        data.replace(subtitleBackgroundOpacityPlaceholder, opacityText(metaInfo.subtitle.backgroundColor));
    }
    // The source may come from elsewhere than this reader: what is rendered is cleaned here again.
    QString why;
    std::optional<QByteArray> safe = safeSvgData(data, &why);
    // Empty input is not treated as an error: if the guard gives nothing for it, file.data simply
    // becomes empty without a log line. When non-empty data is refused, file.data is cleared so
    // that no earlier filling remains; the function returns nothing, so callers see this only by
    // the empty data.
    if (!safe && !data.isEmpty()) {
        VZ_LOG(P7::Error, loaderLogModule) << "SVG file " << file.name << " can not be used: " << why;
        file.data.clear();
        return;
    }
    file.data = safe ? *safe : data;
}

} // namespace core::video::lower_third
