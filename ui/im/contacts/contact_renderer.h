#pragma once

#include <QDateTime>
#include <QMargins>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;
class QRect;

namespace ui::im {

// What one paint of a contact shows; the caller fills it before each paint.
struct ContactRenderInfo
{
    // The status dot: 0 none, 1 online (green), 2 waiting (grey). Any other value cuts the dot's ring out of the
    // avatar but draws no dot.
    int status = 0;
    // 0 a full row (name, time, message line, badge); 1 the name alone, centred vertically; any other value the
    // avatar and the selection only.
    int kind = 0;
    // Picks the avatar's colours.
    int contactId = -1;
    // The display name; the initials come from it.
    QString name;
    // The start of the second line, in the accent colour ("You: ", or what the contact's request stands at).
    QString messagePrefix;
    // The last message, after the prefix.
    QString message;
    QDateTime messageTime;
    // Insets of the content inside the target rectangle.
    QMargins margins;
    // The unread badge's number; 0 or less shows none.
    int unreadCount = 0;
    // Puts the new-contact mark on the avatar.
    bool newContactRequest = false;
    // Only the avatar, with a small badge of its own.
    bool avatarOnly = false;
    // Fills the whole target rectangle with the selection colour.
    bool selected = false;
};

// Paints one contact into a rectangle: a round avatar with the contact's initials on colours picked from its id,
// the status dot and new-contact mark, and unless only the avatar is wanted, the name, the time of the last
// message, the last message and the unread badge. Every view of contacts paints with one; its lengths and fonts
// are taken from the screen once, when it is made. UI thread only.
class ContactRenderer
{
public:
    ContactRenderer();
    ~ContactRenderer();
    ContactRenderer(ContactRenderer const&) = delete;
    ContactRenderer& operator=(ContactRenderer const&) = delete;

    // Paints the contact; the painter's state (pen, font, clip, hints) is as before afterwards, its opacity as
    // the caller set it.
    void render(QPainter& painter, QRect const& rect, ContactRenderInfo const& info) const;
    // The avatar (42 by 42 dp) alone, or with the gap and the text part beside it (220 by 42 dp); without the
    // info's margins.
    QSize sizeHint(bool avatarOnly) const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The rules the renderer paints by, for the other views that show a contact's texts the same way.
namespace contact_rendering {

// One or two upper-case letters or digits from the name, the way a person would abbreviate it: "John Smith" JS,
// "anna-maria" AM, "John 2nd" J2, "2pac" 2, "1 Direction" D; empty for a name with no word in it.
QString initials(QString const& name);
// The avatar's colour pair, 0 to 6, from the contact id (-1 gives 1).
int colorIndex(int contactId);
// The time of the last message as the row shows it, against `now`: the short time on its own day (or later), the
// short weekday name within the last six days, the short date before.
QString timeText(QDateTime const& time, QDateTime const& now);
// The unread badge's text in a row ("9999+" from 10,000) and on an avatar ("99+" from 100).
QString rowBadgeText(int count);
QString avatarBadgeText(int count);

} // namespace contact_rendering

} // namespace ui::im
