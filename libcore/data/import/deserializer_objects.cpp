// The overlay objects of a preset document, in document order with their indices as read: putting them back into
// their stacking order is the import's work.

#include "libcore/data/import/deserializer_p.h"
#include "libcore/data/tags.h"

namespace core::data {

namespace {

using namespace core::data::tags;
using namespace reading;

// Hash forms with alpha first, the names Qt knows; anything else is an invalid colour.
QColor color(Json::Value const& object, std::string const& key, char const* fallback)
{
    // The fallback serves only an absent key. A null or empty value reaches setNamedColor as an
    // empty string and gives an invalid colour. In "#80FF0000" the first pair is alpha, so it is
    // red at 128 of 255.
    QColor result;
    result.setNamedColor(text(object, key, fallback));
    return result;
}

// Groups and their members stand side by side in one flat list. A member names its group through
// groupHash; emplaceEffects instantiates only the entries where that is empty and finds the
// members inside the group it made.
core::info::EffectsInfo jsonToEffects(Json::Value const& element)
{
    core::info::EffectsInfo stack;
    // Absent or null reads as 0. importPresetNow asks each list for one index after another and
    // takes the first record that has it, so the index, not the place in the list, decides when an
    // object is made.
    stack.index = plain(element, kIndex).asInt();
    forEachElement(plain(element, kEffects), [&](Json::Value const& entry) {
        core::info::EffectInfo effect;
        // Kept as hex text, since emplaceEffects both decodes it to find the effect file and uses
        // it as the key to look up the made effect.
        effect.hash = text(entry, kHash);
        effect.groupHash = text(entry, kGroupHash);
        effect.path = text(entry, kPath);
        effect.group = boolean(entry, kIsGroup, false);
        effect.hidden = boolean(entry, kIsHidden, false);
        effect.rect =
            QRectF(real(entry, kX, 0.0), real(entry, kY, 0.0), real(entry, kWidth, 0.0), real(entry, kHeight, 0.0));
        stack.effects.push_back(std::move(effect));
    });
    return stack;
}

core::info::TextInfo jsonToText(Json::Value const& element)
{
    core::info::TextInfo info;
    info.index = plain(element, kIndex).asInt();
    info.text = text(element, kText);
    info.enabled = boolean(element, kIsEnabled, false);
    // The only word here with a fallback of its own: an absent type must mean no scrolling, not an
    // empty word for the converter.
    info.scrollingType = stringToTextScrollingType(word(element, kScrollingType, kScrollingNone.c_str()));
    info.scrollingSpeed = single(element, kScrollingSpeed, 0.0f);
    QString const font = text(element, kFont);
    // An empty text is not given to fromString, so the record keeps the font it was constructed
    // with.
    if (!font.isEmpty())
        info.font.fromString(font);
    // Tested with isMember so that an absent factor leaves the record's own default in place; a
    // plain read would turn it into 0. A member that is present but null still reads as 0.
    if (element.isMember(kFontScaleFactor))
        info.fontScaleFactor = plain(element, kFontScaleFactor).asInt();
    info.alignment = core::video::text::Alignment(integer(element, kAlignment, 1));
    info.textColor = color(element, kTextColor, "#FFFFFFFF");
    info.backgroundColor = color(element, kBackgroundColor, "#000000FF");
    info.visible = boolean(element, kIsVisible, false);
    info.rect =
        QRectF(real(element, kX, 0.0), real(element, kY, 0.0), real(element, kWidth, 0.0), real(element, kHeight, 0.0));
    return info;
}

core::video::time::Format jsonToFormat(Json::Value const& object)
{
    core::video::time::Format format;
    format.period = stringToTimePeriod(word(object, kTimePeriod));
    format.showSeconds = boolean(object, kTimeShowSeconds, false);
    format.dateRole = stringToTimeDateRole(word(object, kTimeDateFormat));
    return format;
}

core::info::ClockInfo jsonToClock(Json::Value const& object)
{
    core::info::ClockInfo clock;
    // The package stores "enabled" and the record "disabled", hence the negation. A clock without
    // the member is therefore disabled.
    clock.disabled = !boolean(object, kIsEnabled, false);
    clock.visible = boolean(object, kIsVisible, false);
    clock.scale = single(object, kScale, 0.0f);
    clock.format = jsonToFormat(plain(object, kClockFormat));
    clock.skin = text(object, kSkin);
    clock.color = color(object, kColor, "#FFFFFFFF");
    // Only a point is stored; createTime makes a rectangle of zero size at it and applies the
    // scale afterwards.
    clock.position = QPointF(real(object, kX, 0.0), real(object, kY, 0.0));
    return clock;
}

// Serves both the timer and the stopwatch, which have the same members in the package and go
// through the same configureCounter on import.
core::info::TimerInfo jsonToTimer(Json::Value const& object)
{
    core::info::TimerInfo timer;
    timer.disabled = !boolean(object, kIsEnabled, false);
    timer.visible = boolean(object, kIsVisible, false);
    timer.scale = single(object, kScale, 0.0f);
    timer.skin = text(object, kSkin);
    timer.color = color(object, kColor, "#FFFFFFFF");
    timer.seconds = integer(object, kSeconds, 0);
    timer.position = QPointF(real(object, kX, 0.0), real(object, kY, 0.0));
    return timer;
}

// Clock, timer and stopwatch form one overlay object and share its index. A part that is missing
// reads as disabled and invisible, while the other two are still read.
core::info::TimeInfo jsonToTime(Json::Value const& element)
{
    core::info::TimeInfo time;
    time.index = plain(element, kIndex).asInt();
    time.clock = jsonToClock(plain(element, kClock));
    time.timer = jsonToTimer(plain(element, kTimer));
    time.stopwatch = jsonToTimer(plain(element, kStopwatch));
    return time;
}

// An absent or null coordinate, or a whole point left out, reads as 0.
float coordinate(Json::Value const& point, std::string const& key)
{
    return plain(point, key).asFloat();
}

core::info::DrawInfo jsonToDraw(Json::Value const& element, PackageEntries& entries)
{
    core::info::DrawInfo draw;
    draw.index = plain(element, kIndex).asInt();
    // Visible when the member is left out, unlike texts and clocks, which are then hidden.
    draw.visible = boolean(element, kDrawIsVisible, true);
    QString const picture = text(element, kDrawPicture);
    // With no name the picture stays null, as it does for an entry that cannot be read; createDraw
    // then leaves the new drawing blank.
    if (!picture.isEmpty())
        draw.picture = entries.picture(picture);
    // Without the member the record keeps its own blur defaults. A null member enters the block
    // and reads as disabled, invisible and without segments.
    if (element.isMember(kDrawBlur)) {
        Json::Value const& blur = plain(element, kDrawBlur);
        draw.blurEnabled = plain(blur, kBlurIsEnabled).asBool();
        draw.blurVisible = plain(blur, kBlurIsVisible).asBool();
        forEachElement(plain(blur, kBlurVertices), [&](Json::Value const& vertex) {
            Json::Value const& start = plain(vertex, kBlurStartPoint);
            Json::Value const& end = plain(vertex, kBlurEndPoint);
            // The order is fixed, as createDraw takes elements 0 and 1 as the start and 2 and 3 as
            // the end: a line from (1, 2) to (3, 4) is stored as {1, 2, 3, 4}.
            draw.blurSegments.push_back(
                {coordinate(start, kX), coordinate(start, kY), coordinate(end, kX), coordinate(end, kY)});
        });
    }
    return draw;
}

core::info::LowerThirdInfo jsonToLowerThird(Json::Value const& element, PackageEntries& entries)
{
    core::info::LowerThirdInfo lowerThird;
    lowerThird.index = plain(element, kIndex).asInt();
    forEachElement(plain(element, kPresets), [&](Json::Value const& entry) {
        core::info::TitleInfo title;
        title.enabled = boolean(entry, kIsEnabled, false);
        title.id = integer(entry, kId, -1);
        // Only the entry's name is in the document; the payload itself comes from the package. A
        // title whose entry is missing is still added, with empty data.
        title.exportedData = entries.bytes(text(entry, kExportedData));
        lowerThird.titles.push_back(std::move(title));
    });
    return lowerThird;
}

} // namespace

// Appends and never clears, so objects should come in empty unless lists are to be joined. An
// exception part-way leaves the records pushed so far in objects. Each kind has its own list, and
// only the indices tie the five together.
void jsonToObjects(Json::Value const& document, PackageEntries& entries, core::info::ObjectsInfo& objects)
{
    forEachElement(plain(document, kEffects),
                   [&](Json::Value const& element) { objects.effects.push_back(jsonToEffects(element)); });
    forEachElement(plain(document, kTextObject),
                   [&](Json::Value const& element) { objects.texts.push_back(jsonToText(element)); });
    forEachElement(plain(document, kTimeObject),
                   [&](Json::Value const& element) { objects.times.push_back(jsonToTime(element)); });
    // Drawings and lower thirds also get entries, because their pictures and title data are
    // separate files of the package.
    forEachElement(plain(document, kDrawObject),
                   [&](Json::Value const& element) { objects.draws.push_back(jsonToDraw(element, entries)); });
    forEachElement(plain(document, kLowerThirdObject), [&](Json::Value const& element) {
        objects.lowerThirds.push_back(jsonToLowerThird(element, entries));
    });
}

} // namespace core::data
