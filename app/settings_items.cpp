// The table of the sixteen settings with their INI names and defaults.
#include "settings.h"

namespace {

// Each pair of section and key must be unique, since it is the item's place in the file. "Profile"
// with "Version" is taken by the version number.
LongProfileItem printStyle(PI_PRINT_STYLE, "Print", "Style", 0);
StringProfileItem printFilename(PI_PRINT_FILENAME, "Print", "Filename", "jotta.txt");
LongProfileItem printDevice(PI_PRINT_DEVICE, "Print", "Device", 0);
FlagProfileItem printHeadline(PI_PRINT_HEADLINE, "Print", "Headline", 1);
StringProfileItem findText(PI_FIND_TEXT, "Find", "Text", "Windows");
FlagProfileItem findReplace(PI_FIND_REPLACE, "Find", "Replace", 0);
StringProfileItem findReplacetext(PI_FIND_REPLACETEXT, "Find", "Replacetext", "OS/2 Warp");
FlagProfileItem findCaseSensitive(PI_FIND_CASESENSITIVE, "Find", "CaseSensitive", 0);
LongProfileItem notelistDisplayType(PI_NOTELIST_DISPLAYTYPE, "Notelist", "DisplayType", 0);
// Null with size 0 makes the default an empty block, so GetBinary reports size 0 until something
// is stored.
BinaryProfileItem notelistDisplayData(PI_NOTELIST_DISPLAYDATA, "Notelist", "DisplayData", nullptr, 0);
StringProfileItem filesNotes(PI_FILES_NOTES, "Files", "Notes", "jotta.nld");
LongProfileItem noteDisplayType(PI_NOTE_DISPLAYTYPE, "Note", "DisplayType", 0);
BinaryProfileItem noteDisplayData(PI_NOTE_DISPLAYDATA, "Note", "DisplayData", nullptr, 0);
// In seconds; users of the value take its low 16 bits, and 0 turns the automatic save off.
LongProfileItem autosaveDelay(PI_AUTOSAVE_DELAY, "Autosave", "Delay", 10);
// A long item despite its yes-or-no look: GetLong reads it, while GetFlag would return 0.
LongProfileItem miscConfirmClose(PI_MISC_CONFIRMCLOSE, "Misc", "ConfirmClose", 1);
FlagProfileItem miscTitleRemoved(PI_MISC_TITLEREMOVED, "Misc", "TitleRemoved", 0);

}  // namespace

// Loading and saving follow this order. An item left out here is neither loaded nor found by id,
// and the closing null ends every loop over the table.
ProfileItem* settingsItems[] = {
    &printStyle,          &printFilename,   &printDevice,         &printHeadline,
    &findText,            &findReplace,     &findReplacetext,     &findCaseSensitive,
    &notelistDisplayType, &notelistDisplayData, &filesNotes,      &noteDisplayType,
    &noteDisplayData,     &autosaveDelay,   &miscConfirmClose,    &miscTitleRemoved,
    nullptr,
};
