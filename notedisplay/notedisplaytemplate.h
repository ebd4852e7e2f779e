// The look of a note window: position, size, restore size, colours, font and
// options, kept in the settings as a 116-byte record and in the notes file
// as a display block after each note.
#pragma once

#include <cstdio>

#include "pm.h"

// Size of the NoteDisplayData_1 record of the settings item "Note"/"DisplayData".
#define NOTEDISPLAYDATA_1_SIZE 116
// Room for the font string, NUL included.
#define NOTE_FONT_SIZE 32
// Size of a display block without its font string (type byte included).
#define NOTE_DISPLAY_BLOCK_FIXED 67

class NoteDisplayTemplate {
public:
    NoteDisplayTemplate() = default;
    NoteDisplayTemplate(const NoteDisplayTemplate&) = default;
    NoteDisplayTemplate& operator=(const NoteDisplayTemplate&) = default;

    // Reads the display fields (not the type byte) from the notes file.
    virtual int Load(FILE* pf) = 0;
    // Writes the type byte and the display fields to the notes file.
    virtual int Save(FILE* pf) = 0;
    virtual USHORT QueryDisplayType() = 0;
    // A new block (new unsigned char[], the caller releases it with delete[])
    // holding the display-data record; its size goes to *pcb.
    virtual unsigned char* QueryDisplayData(ULONG* pcb) = 0;
    virtual ~NoteDisplayTemplate() = default;
};

class NoteDisplayTemplate_1 : public NoteDisplayTemplate {
public:
    // The built-in look.
    NoteDisplayTemplate_1();
    // The built-in look, then the display block at the stream's position.
    explicit NoteDisplayTemplate_1(FILE* pf);
    // The fields of a NoteDisplayData_1 record of NOTEDISPLAYDATA_1_SIZE bytes.
    explicit NoteDisplayTemplate_1(const void* pv);

    // 1 when the whole block was read; a block cut short leaves the rest of
    // the fields as they were and gives 0.
    int Load(FILE* pf) override;
    // 1 when every byte was written, else 0.
    int Save(FILE* pf) override;
    USHORT QueryDisplayType() override;
    unsigned char* QueryDisplayData(ULONG* pcb) override;

    SWP swp;                  // frame position and size; only x, y, cx, cy mean anything
    SHORT xRestore;           // frame position and size after a restore from minimized
    SHORT yRestore;
    SHORT cxRestore;
    SHORT cyRestore;
    ULONG rgbBackground;      // editor background, 0x00RRGGBB
    ULONG rgbForeground;      // editor text colour, 0x00RRGGBB
    char szFont[NOTE_FONT_SIZE];  // font name-size string, at most 31 characters
    ULONG fTitlebar;          // title bar, system menu and min/max buttons shown
    ULONG fVScroll;           // vertical scroll bar
    ULONG fHScroll;           // horizontal scroll bar
    ULONG fWordwrap;          // word wrap
    ULONG flMinimized;        // 0x400 when minimized; any non-zero value counts
    ULONG fAutohide;          // hides itself when it loses the focus
    ULONG fReserved;          // kept as stored, not interpreted
    ULONG fTasklist;          // entry in the task list

private:
    void SetDefaults();
};
