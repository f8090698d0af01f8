#pragma once

class QRect;
class QSize;

namespace ui::video {

// The rectangle shrunk by margin design points on every side (horizontal points left and right, vertical ones at
// the top and bottom).
QRect calculateFramedRect(QRect const& rect, int margin);

// The largest rectangle of the frame's aspect inside rect, centred on it. An empty frame size gives an empty
// rectangle at rect's centre.
QRect calculateFittedRect(QRect const& rect, QSize const& frameSize);

// The picture rectangle of a preview: the frame fitted into the widget rectangle less the 16-point margin.
QRect livePictureRect(QRect const& widgetRect, QSize const& frameSize);

} // namespace ui::video
