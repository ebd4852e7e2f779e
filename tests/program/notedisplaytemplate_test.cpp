// The look of a note: the 116-byte record of the settings, the factory's
// default look and its fatal checks.
#include "testdisplay.h"

namespace {

// Turns hex digits into bytes in the order written, so a little-endian 300 appears as 2C010000.
// Spaces may stand between bytes but not inside one, and the digits must come in whole pairs.
Bytes Hex(const char* hex)
{
    Bytes out;
    for (const char* p = hex; *p;) {
        if (*p == ' ') {
            p++;
            continue;
        }
        // The two-character copy stops strtoul from running on into the digits of the next byte.
        out.push_back(static_cast<unsigned char>(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
        p += 2;
    }
    return out;
}

// The built-in look as a NoteDisplayData_1 record: unused flags word, cy, cx,
// y, x, four unused words, restore rectangle, colours, a 32-byte font field
// and the eight flags.
const Bytes kDefaultRecord =
    Hex("00000000 64000000 64000000 2C010000 2C010000"
        " 00000000 00000000 00000000 00000000 2C01 2C01 6400 6400 DDFFFF00 00000000") +
    BytesOf("8.Helv") + Bytes(26, 0) +
    Hex("01000000 00000000 00000000 01000000 00000000 00000000 00000000 01000000");

// QueryDisplayData hands over an array that the caller must free. The unique_ptr does that after
// the bytes have been copied out.
Bytes RecordOf(NoteDisplayTemplate& t)
{
    ULONG cb = 0;
    std::unique_ptr<unsigned char[]> data(t.QueryDisplayData(&cb));
    return Bytes(data.get(), data.get() + cb);
}

// Copies the stored bytes, so the result stays valid when the settings change later. The settings
// keep ownership of their own buffer.
Bytes StoredRecord()
{
    unsigned long size = 0;
    auto* data = static_cast<const unsigned char*>(theSettings->GetBinary(PI_NOTE_DISPLAYDATA, &size));
    return Bytes(data, data + size);
}

class NoteDisplayTemplateTest : public NotesTest {};

TEST_F(NoteDisplayTemplateTest, DefaultRecordIsByteExact)
{
    ASSERT_EQ(kDefaultRecord.size(), 116u);
    NoteDisplayTemplate_1 t;
    EXPECT_EQ(RecordOf(t), kDefaultRecord);
    EXPECT_EQ(t.QueryDisplayType(), 1);
}

TEST_F(NoteDisplayTemplateTest, RecordRoundTripKeepsEveryField)
{
    NoteDisplayTemplate_1 t;
    // A negative x tests the sign, and 70000 does not fit in 16 bits, so a position stored too
    // narrowly would be noticed. The restore values do take only 16 bits each in the record.
    t.swp.x = -5;
    t.swp.y = 70000;
    t.swp.cx = 321;
    t.swp.cy = 123;
    t.xRestore = -2;
    t.yRestore = 3;
    t.cxRestore = 400;
    t.cyRestore = 500;
    t.rgbBackground = 0x102030;
    t.rgbForeground = 0x405060;
    std::strcpy(t.szFont, "12.Times New Roman");
    t.fTitlebar = 0;
    t.fVScroll = 1;
    t.fHScroll = 1;
    t.fWordwrap = 0;
    t.flMinimized = 0x400;
    t.fAutohide = 1;
    t.fReserved = 0;
    t.fTasklist = 0;
    Bytes record = RecordOf(t);
    ASSERT_EQ(record.size(), 116u);
    NoteDisplayTemplate_1 back(record.data());
    EXPECT_EQ(RecordOf(back), record);
    EXPECT_EQ(back.swp.x, -5);
    EXPECT_EQ(back.swp.y, 70000);
    EXPECT_EQ(back.xRestore, -2);
    EXPECT_STREQ(back.szFont, "12.Times New Roman");
    EXPECT_EQ(back.flMinimized, 0x400u);
    EXPECT_EQ(back.fAutohide, 1u);
}

// A look with a different value in every field, and where each one goes in
// the record and in the notes file's display block. Writing and reading both
// compare with these bytes, so two fields swapped on both sides, or a field a
// byte off, are seen (a round trip alone would not see them).
NoteDisplayTemplate_1 DistinctLook()
{
    NoteDisplayTemplate_1 t;
    t.swp.x = -10;
    t.swp.y = 0x01020304;
    t.swp.cx = 200;
    t.swp.cy = 150;
    t.xRestore = -5;
    t.yRestore = 6;
    t.cxRestore = 7;
    t.cyRestore = 8;
    t.rgbBackground = 0x112233;
    t.rgbForeground = 0x445566;
    std::strcpy(t.szFont, "10.Courier");
    // The flags get values other than 0 and 1, so that each must be kept as a full number and two
    // exchanged flags are noticed.
    t.fTitlebar = 0x21;
    t.fVScroll = 0x22;
    t.fHScroll = 0x23;
    t.fWordwrap = 0x24;
    t.flMinimized = 0x400;
    t.fAutohide = 0x25;
    t.fReserved = 0x26;
    t.fTasklist = 0x27;
    return t;
}

// The record holds the size and position backwards, as cy, cx, y, x: 96 is 150, C8 is 200 and
// F6FFFFFF is -10. The minimized flags sit between word wrap and automatic hiding.
const Bytes kDistinctRecord =
    Hex("00000000 96000000 C8000000 04030201 F6FFFFFF"
        " 00000000 00000000 00000000 00000000 FBFF 0600 0700 0800 33221100 66554400") +
    BytesOf("10.Courier") + Bytes(22, 0) +
    Hex("21000000 22000000 23000000 24000000 00040000 25000000 26000000 27000000");

// The block has another order: a type byte, then x, y, cx, cy, the minimized flags directly after
// them, and the colours behind the other flags. The font comes last, as a 16-bit length, here 0A00
// for 10, and its characters without a NUL.
const Bytes kDistinctBlock =
    Hex("01 F6FFFFFF 04030201 C8000000 96000000 00040000 FBFF 0600 0700 0800"
        " 21000000 22000000 23000000 24000000 25000000 26000000 27000000"
        " 33221100 66554400 0A00") + BytesOf("10.Courier");

void ExpectDistinctLook(const NoteDisplayTemplate_1& t)
{
    EXPECT_EQ(t.swp.x, -10);
    EXPECT_EQ(t.swp.y, 0x01020304);
    EXPECT_EQ(t.swp.cx, 200);
    EXPECT_EQ(t.swp.cy, 150);
    EXPECT_EQ(t.xRestore, -5);
    EXPECT_EQ(t.yRestore, 6);
    EXPECT_EQ(t.cxRestore, 7);
    EXPECT_EQ(t.cyRestore, 8);
    EXPECT_EQ(t.rgbBackground, 0x112233u);
    EXPECT_EQ(t.rgbForeground, 0x445566u);
    EXPECT_STREQ(t.szFont, "10.Courier");
    EXPECT_EQ(t.fTitlebar, 0x21u);
    EXPECT_EQ(t.fVScroll, 0x22u);
    EXPECT_EQ(t.fHScroll, 0x23u);
    EXPECT_EQ(t.fWordwrap, 0x24u);
    EXPECT_EQ(t.flMinimized, 0x400u);
    EXPECT_EQ(t.fAutohide, 0x25u);
    EXPECT_EQ(t.fReserved, 0x26u);
    EXPECT_EQ(t.fTasklist, 0x27u);
}

TEST_F(NoteDisplayTemplateTest, EveryFieldHasItsOwnPlaceInTheRecord)
{
    ASSERT_EQ(kDistinctRecord.size(), 116u);
    NoteDisplayTemplate_1 look = DistinctLook();
    EXPECT_EQ(RecordOf(look), kDistinctRecord);
    SCOPED_TRACE("read from the record");
    ExpectDistinctLook(NoteDisplayTemplate_1(kDistinctRecord.data()));
}

TEST_F(NoteDisplayTemplateTest, EveryFieldHasItsOwnPlaceInTheDisplayBlock)
{
    // The fixed part is 1 + 16 + 4 + 8 + 28 + 8 + 2 = 67 bytes, followed by the 10 characters of
    // the font name.
    ASSERT_EQ(kDistinctBlock.size(), 67u + 10u);
    std::string path = dir + "/block";
    FILE* pf = std::fopen(path.c_str(), "wb");
    ASSERT_NE(pf, nullptr);
    NoteDisplayTemplate_1 look = DistinctLook();
    EXPECT_EQ(look.Save(pf), 1);
    // Closing flushes the buffered bytes, so it must come before the file is read back.
    ASSERT_EQ(std::fclose(pf), 0);
    EXPECT_EQ(ReadAll(path), kDistinctBlock);

    SCOPED_TRACE("read from the block");
    // The extra bytes stand for whatever follows in a notes file. Reading must stop in front of
    // them, at offset 77, or the next item would be read from the wrong place.
    WriteAll(path, kDistinctBlock + BytesOf("next"));
    pf = std::fopen(path.c_str(), "rb");
    ASSERT_NE(pf, nullptr);
    ASSERT_EQ(std::fgetc(pf), 1);  // the type byte is the factory's to read
    NoteDisplayTemplate_1 back(pf);
    EXPECT_EQ(std::ftell(pf), static_cast<long>(kDistinctBlock.size()));
    std::fclose(pf);
    ExpectDistinctLook(back);
}

TEST_F(NoteDisplayTemplateTest, FontWithoutItsNulIsCutTo31Characters)
{
    Bytes record = kDefaultRecord;
    // Bytes 52 to 83 are the font field. Filled completely, it has no terminator, and the reader
    // must keep the last of its 32 places for one.
    std::fill(record.begin() + 52, record.begin() + 84, 'x');
    NoteDisplayTemplate_1 t(record.data());
    EXPECT_STREQ(t.szFont, std::string(31, 'x').c_str());
    EXPECT_EQ(t.fTitlebar, 1u);  // the field after the font is read from its own place
}

TEST_F(NoteDisplayTemplateTest, FactoryStoresTheBuiltInLookInEmptySettings)
{
    theNoteDisplayFactory = new NoteDisplayFactory();
    EXPECT_EQ(theSettings->GetLong(PI_NOTE_DISPLAYTYPE), 1);
    EXPECT_EQ(StoredRecord(), kDefaultRecord);
}

TEST_F(NoteDisplayTemplateTest, FactoryTakesTheStoredLookOnlyForTypeOneOfTheRightSize)
{
    NoteDisplayTemplate_1 custom;
    custom.swp.x = 42;
    Bytes customRecord = RecordOf(custom);
    // A stored look counts only when both conditions hold: type 1 and exactly 116 bytes. One byte
    // less or more, or another type, gives the built-in look with x at 300.
    struct Case {
        long type;
        Bytes stored;
        LONG x;  // of the factory's default look
    } cases[] = {
        {1, customRecord, 42},
        {0, customRecord, 300},
        {2, customRecord, 300},
        {1, Bytes(customRecord.begin(), customRecord.end() - 1), 300},
        {1, customRecord + Bytes{0}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.stored.size());
        // Both settings are written anew for each case, because the factory's constructor may
        // replace them.
        theSettings->SetLong(PI_NOTE_DISPLAYTYPE, c.type);
        theSettings->SetBinary(PI_NOTE_DISPLAYDATA, c.stored.data(), c.stored.size());
        NoteDisplayFactory factory;
        EXPECT_EQ(static_cast<NoteDisplayTemplate_1*>(factory.pndt)->swp.x, c.x);
        // Afterwards the settings hold type 1 and a full record.
        EXPECT_EQ(theSettings->GetLong(PI_NOTE_DISPLAYTYPE), 1);
        EXPECT_EQ(StoredRecord().size(), 116u);
    }
}

TEST_F(NoteDisplayTemplateTest, NewNoteTakesTheDefaultLookAndTemplateReplacesIt)
{
    MakeList(notesPath);
    USHORT first = list->NewBlank();
    EXPECT_EQ(DisplayOf(list->notes[first])->look.swp.x, 300);

    auto* look = new NoteDisplayTemplate_1();
    look->swp.x = 17;
    // The factory keeps this very object instead of a copy, as the next check shows, so it is not
    // deleted here. The call also writes the look to the settings.
    theNoteDisplayFactory->Template(look);
    EXPECT_EQ(theNoteDisplayFactory->pndt, look);
    USHORT second = list->NewBlank();
    EXPECT_EQ(DisplayOf(list->notes[second])->look.swp.x, 17);
    EXPECT_EQ(NoteDisplayTemplate_1(StoredRecord().data()).swp.x, 17);
}

TEST_F(NoteDisplayTemplateTest, TypeOneWithoutARecordEndsTheProgram)
{
    // In this style the child process runs the test again from its start, so the settings below
    // are made there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    theSettings->SetLong(PI_NOTE_DISPLAYTYPE, 1);
    // An empty record is treated differently from one of the wrong size: with type 1 it is fatal,
    // with no return to the built-in look.
    theSettings->SetBinary(PI_NOTE_DISPLAYDATA, nullptr, 0);
    // The expected 255 is distinct from the codes 1 and 2, so a constructor that returns makes the
    // test fail.
    EXPECT_EXIT(
        {
            NoteDisplayFactory factory;
            // Reached only if the check let it through.
            std::exit(seam->boxes.size() == 1 ? 1 : 2);
        },
        ::testing::ExitedWithCode(255), "");
}

}  // namespace
