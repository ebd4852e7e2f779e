// Colours and fonts dropped on pm windows. Never included outside pm/ and its tests.
#pragma once

#include "pm.h"

#include <cstdint>
#include <vector>

class QDropEvent;
class QMimeData;
class QWidget;

namespace pm {

// What a drop would set: a presentation parameter id and its bytes.
struct DroppedParam {
    ULONG id = 0;
    std::vector<uint8_t> bytes;
};

// Whether a drag offers a colour or a font: decided from its types alone.
bool offersPaletteType(const QMimeData* data);

// Reads a palette drop: a colour (background, or with ctrl the text colour)
// or a font. False for anything else, a malformed or too long payload, or a
// source that does not answer in time.
bool paramFromDrop(const QDropEvent* e, bool ctrl, DroppedParam& out);

// Lets the widget of a window (and its inner widgets) take palette drops: the
// window under the pointer gets the colour or font with WinSetPresParam.
void acceptPaletteDrops(QWidget* widget);

}  // namespace pm
