// pm/ internals: what assistive technology (a screen reader through the
// desktop's accessibility bus) learns of pm's windows. Qt's own widgets
// (editor, list box, entry field, buttons) keep their Qt roles; pm's own
// frame parts get theirs here, and the controls get their names.
// Never included outside pm/ (tests may include it to inspect).
#pragma once

#include "core.h"

#include <vector>

class QWidget;

namespace pm {

// Gives frames, title bars and frame buttons their roles and names; once,
// after the application object exists.
void installAccessibility();

// Names an editor or list box after the frame it is in (again at each
// retitle), unless a dialog label named it.
void nameAfterFrame(Window* w, QWidget* view);

// The frame's title changed: the frame, its title bar and the controls named
// after it are renamed.
void frameRetitled(Window* frame);

// A dialog's entry fields, drop-down lists, list boxes and editors are named
// by the nearest text before them in its item order (z-order, as the
// template made them): a static text, a group box, a check box or a radio
// button.
void labelDialogControls(Window* dialog);

// The commands (SC_MINIMIZE, SC_MAXIMIZE or SC_RESTORE) of the buttons of a
// frame's minimize/maximize control, left to right (framecontrols.cpp).
std::vector<USHORT> minMaxCommands(Window* frame);

}  // namespace pm
