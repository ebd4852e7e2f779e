/*
 * Converts a note window's look between memory and two byte layouts that differ in field order.
 * The settings record has fixed offsets: the pointer constructor decodes it and QueryDisplayData
 * builds it. The notes-file block is a plain sequence, which Save writes and Load reads back,
 * ending in a font string of variable length. Save puts a type byte first that Load does not read,
 * so the stream must already be past it when Load is called. A field added or moved in one
 * direction has to change in its counterpart too, or stored looks are misread.
 */
#include "notedisplay/notedisplaytemplate.h"

#include <cstring>

#include "notedisplay/fatalerror.h"
#include "notes/byteio.h"

// Offsets of the fields in the NoteDisplayData_1 record.
enum : unsigned {
    // Height comes before width and y before x, the reverse of the notes-file block. Bytes 0 to 3
    // have no field.
    REC_CY = 4,
    REC_CX = 8,
    REC_Y = 12,
    REC_X = 16,
    // Bytes 20 to 35 are a gap: no field is read from them, and QueryDisplayData leaves them zero.
    REC_XRESTORE = 36,
    REC_YRESTORE = 38,
    REC_CXRESTORE = 40,
    REC_CYRESTORE = 42,
    REC_BACKGROUND = 44,
    REC_FOREGROUND = 48,
    // The font takes all 32 bytes from 52 to 83, so the next field starts at 84.
    REC_FONT = 52,
    REC_TITLEBAR = 84,
    REC_VSCROLL = 88,
    REC_HSCROLL = 92,
    REC_WORDWRAP = 96,
    REC_MINIMIZED = 100,
    REC_AUTOHIDE = 104,
    REC_RESERVED = 108,
    // The last field ends at 112 + 4 = 116, which is NOTEDISPLAYDATA_1_SIZE.
    REC_TASKLIST = 112,
};

NoteDisplayTemplate_1::NoteDisplayTemplate_1()
{
    SetDefaults();
}

NoteDisplayTemplate_1::NoteDisplayTemplate_1(FILE* pf)
{
    // Defaults go in first because Load may stop early, and the fields it never reaches must still
    // hold usable values.
    SetDefaults();
    Load(pf);
}

NoteDisplayTemplate_1::NoteDisplayTemplate_1(const void* pv)
{
    if (!pv)
        FatalError("NoteDisplayTemplate_1", "pv == NULL");
    // Only the meaningful fields come from the record; the rest of swp is
    // zeroed so that nothing undefined is ever looked at.
    swp = SWP{};
    // The record carries no length that could be checked here. The caller must make sure of all
    // 116 bytes, as NoteDisplayFactory does by comparing the size first.
    const auto* p = static_cast<const unsigned char*>(pv);
    swp.cy = static_cast<LONG>(GetU32(p + REC_CY));
    swp.cx = static_cast<LONG>(GetU32(p + REC_CX));
    swp.y = static_cast<LONG>(GetU32(p + REC_Y));
    swp.x = static_cast<LONG>(GetU32(p + REC_X));
    xRestore = static_cast<SHORT>(GetU16(p + REC_XRESTORE));
    yRestore = static_cast<SHORT>(GetU16(p + REC_YRESTORE));
    cxRestore = static_cast<SHORT>(GetU16(p + REC_CXRESTORE));
    cyRestore = static_cast<SHORT>(GetU16(p + REC_CYRESTORE));
    rgbBackground = GetU32(p + REC_BACKGROUND);
    rgbForeground = GetU32(p + REC_FOREGROUND);
    // A font field without its NUL is cut to the 31 characters that fit.
    std::memset(szFont, 0, sizeof szFont);
    const char* font = reinterpret_cast<const char*>(p + REC_FONT);
    std::memcpy(szFont, font, strnlen(font, NOTE_FONT_SIZE - 1));
    fTitlebar = GetU32(p + REC_TITLEBAR);
    fVScroll = GetU32(p + REC_VSCROLL);
    fHScroll = GetU32(p + REC_HSCROLL);
    fWordwrap = GetU32(p + REC_WORDWRAP);
    flMinimized = GetU32(p + REC_MINIMIZED);
    fAutohide = GetU32(p + REC_AUTOHIDE);
    fReserved = GetU32(p + REC_RESERVED);
    fTasklist = GetU32(p + REC_TASKLIST);
}

void NoteDisplayTemplate_1::SetDefaults()
{
    swp = SWP{};
    swp.x = 300;
    swp.y = 300;
    swp.cx = 100;
    swp.cy = 100;
    // The restore rectangle repeats the normal one; the note window applies it only when
    // flMinimized is non-zero.
    xRestore = 300;
    yRestore = 300;
    cxRestore = 100;
    cyRestore = 100;
    rgbBackground = 0xFFFFDD;
    rgbForeground = 0x000000;
    std::memset(szFont, 0, sizeof szFont);
    std::strcpy(szFont, "8.Helv");
    fTitlebar = 1;
    fVScroll = 0;
    fHScroll = 0;
    fWordwrap = 1;
    flMinimized = 0;
    fAutohide = 0;
    fReserved = 0;
    fTasklist = 1;
}

namespace {

// Goes through an unsigned temporary, so *value keeps its old content when the read fails. A
// negative position survives the round trip: -5 is stored as 0xFFFFFFFB and cast back to -5.
bool ReadLong(FILE* pf, LONG* value)
{
    uint32_t v;
    if (!ReadU32(pf, &v))
        return false;
    *value = static_cast<LONG>(v);
    return true;
}

bool ReadShort(FILE* pf, SHORT* value)
{
    uint16_t v;
    if (!ReadU16(pf, &v))
        return false;
    *value = static_cast<SHORT>(v);
    return true;
}

}  // namespace

int NoteDisplayTemplate_1::Load(FILE* pf)
{
    if (!pf)
        FatalError("NoteDisplayTemplate_1::Load", "pf == NULL");
    // The && chain reads strictly in Save's order and stops at the first failure, with the fields
    // before it already replaced. These values take 16 + 4 + 8 + 28 + 8 = 64 bytes; the type byte
    // and the font length make up the 67 of NOTE_DISPLAY_BLOCK_FIXED.
    bool ok = ReadLong(pf, &swp.x) && ReadLong(pf, &swp.y) && ReadLong(pf, &swp.cx) &&
              ReadLong(pf, &swp.cy) && ReadU32(pf, &flMinimized) &&
              ReadShort(pf, &xRestore) && ReadShort(pf, &yRestore) &&
              ReadShort(pf, &cxRestore) && ReadShort(pf, &cyRestore) &&
              ReadU32(pf, &fTitlebar) && ReadU32(pf, &fVScroll) && ReadU32(pf, &fHScroll) &&
              ReadU32(pf, &fWordwrap) && ReadU32(pf, &fAutohide) && ReadU32(pf, &fReserved) &&
              ReadU32(pf, &fTasklist) && ReadU32(pf, &rgbBackground) &&
              ReadU32(pf, &rgbForeground);
    uint16_t n = 0;
    if (!ok || !ReadU16(pf, &n))
        return 0;
    // The field holds 31 characters; the rest of a longer font is skipped so
    // that the next record is read from its start.
    size_t keep = n < NOTE_FONT_SIZE - 1 ? n : NOTE_FONT_SIZE - 1;
    // Zero filling supplies the NUL, which the file does not store, and szFont is touched only
    // once all the kept characters have arrived.
    char font[NOTE_FONT_SIZE] = {};
    if (!ReadBytes(pf, font, keep))
        return 0;
    std::memcpy(szFont, font, sizeof szFont);
    // With a stored length of 40, 31 characters are kept and 9 are skipped.
    if (n > keep && fseek(pf, static_cast<long>(n - keep), SEEK_CUR) != 0)
        return 0;
    return 1;
}

int NoteDisplayTemplate_1::Save(FILE* pf)
{
    if (!pf)
        FatalError("NoteDisplayTemplate_1::Save", "pf == NULL");
    // The length excludes the NUL and is at most 31. The default font "8.Helv" gives 6, so its
    // block is 67 + 6 = 73 bytes long.
    size_t n = strnlen(szFont, NOTE_FONT_SIZE - 1);
    // Writing stops at the first failure, and whatever was written before it stays in the stream.
    bool ok = WriteU8(pf, static_cast<uint8_t>(QueryDisplayType())) &&
              WriteU32(pf, static_cast<uint32_t>(swp.x)) &&
              WriteU32(pf, static_cast<uint32_t>(swp.y)) &&
              WriteU32(pf, static_cast<uint32_t>(swp.cx)) &&
              WriteU32(pf, static_cast<uint32_t>(swp.cy)) && WriteU32(pf, flMinimized) &&
              WriteU16(pf, static_cast<uint16_t>(xRestore)) &&
              WriteU16(pf, static_cast<uint16_t>(yRestore)) &&
              WriteU16(pf, static_cast<uint16_t>(cxRestore)) &&
              WriteU16(pf, static_cast<uint16_t>(cyRestore)) && WriteU32(pf, fTitlebar) &&
              WriteU32(pf, fVScroll) && WriteU32(pf, fHScroll) && WriteU32(pf, fWordwrap) &&
              WriteU32(pf, fAutohide) && WriteU32(pf, fReserved) && WriteU32(pf, fTasklist) &&
              WriteU32(pf, rgbBackground) && WriteU32(pf, rgbForeground) &&
              WriteU16(pf, static_cast<uint16_t>(n)) && WriteBytes(pf, szFont, n);
    return ok ? 1 : 0;
}

// The same number is the block's first byte and the display type in the settings, where
// NoteDisplayFactory reads the stored record only if it finds 1.
USHORT NoteDisplayTemplate_1::QueryDisplayType()
{
    return 1;
}

unsigned char* NoteDisplayTemplate_1::QueryDisplayData(ULONG* pcb)
{
    // The trailing parentheses zero the block, which fills the gaps and ends the font with a NUL,
    // since at most 31 of its 32 bytes are copied.
    auto* p = new unsigned char[NOTEDISPLAYDATA_1_SIZE]();
    PutU32(p + REC_CY, static_cast<uint32_t>(swp.cy));
    PutU32(p + REC_CX, static_cast<uint32_t>(swp.cx));
    PutU32(p + REC_Y, static_cast<uint32_t>(swp.y));
    PutU32(p + REC_X, static_cast<uint32_t>(swp.x));
    PutU16(p + REC_XRESTORE, static_cast<uint16_t>(xRestore));
    PutU16(p + REC_YRESTORE, static_cast<uint16_t>(yRestore));
    PutU16(p + REC_CXRESTORE, static_cast<uint16_t>(cxRestore));
    PutU16(p + REC_CYRESTORE, static_cast<uint16_t>(cyRestore));
    PutU32(p + REC_BACKGROUND, rgbBackground);
    PutU32(p + REC_FOREGROUND, rgbForeground);
    std::memcpy(p + REC_FONT, szFont, strnlen(szFont, NOTE_FONT_SIZE - 1));
    PutU32(p + REC_TITLEBAR, fTitlebar);
    PutU32(p + REC_VSCROLL, fVScroll);
    PutU32(p + REC_HSCROLL, fHScroll);
    PutU32(p + REC_WORDWRAP, fWordwrap);
    PutU32(p + REC_MINIMIZED, flMinimized);
    PutU32(p + REC_AUTOHIDE, fAutohide);
    PutU32(p + REC_RESERVED, fReserved);
    PutU32(p + REC_TASKLIST, fTasklist);
    // A caller that does not need the size may pass NULL.
    if (pcb)
        *pcb = NOTEDISPLAYDATA_1_SIZE;
    return p;
}
