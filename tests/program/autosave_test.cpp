// The automatic save: when it comes, what cancels it, that it never nests
// into another save and that nothing is saved once it has been stopped.
#include "testdisplay.h"

namespace {

using namespace std::chrono_literals;

class AutosaveTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        theSettings->SetLong(PI_AUTOSAVE_DELAY, 1);
    }

    bool Saved() const { return std::filesystem::exists(notesPath); }
};

TEST_F(AutosaveTest, ChangeIsSavedAfterTheDelay)
{
    MakeList(notesPath);
    USHORT n = list->NewBlank();
    DisplayOf(list->notes[n])->Edit("typed");
    EXPECT_EQ(autosaveCountdown, 1);
    ASSERT_TRUE(PumpUntil([&] { return Saved(); }, 5s));
    EXPECT_EQ(autosaveCountdown, 0);
    MakeList(notesPath);
    ASSERT_NE(list->notes[0], nullptr);
    EXPECT_STREQ(list->notes[0]->Text(), "typed");
}

TEST_F(AutosaveTest, StartWithAnEmptyListSavesOnce)
{
    MakeList(notesPath);
    ASSERT_TRUE(PumpUntil([&] { return Saved(); }, 5s));
    EXPECT_EQ(ReadAll(notesPath).size(), 21u);
}

// Typing, then a click elsewhere (the title is rebuilt, the text fetched):
// the change still reaches the disk without any further action.
TEST_F(AutosaveTest, FetchingATextKeepsThePendingSave)
{
    MakeList(notesPath);
    USHORT n = list->NewBlank();
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    DisplayOf(list->notes[n])->Edit("typed");
    list->notes[n]->Title();
    EXPECT_EQ(autosaveCountdown, 1);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(notesPath + ".bak"); }, 5s));
    MakeList(notesPath);
    ASSERT_NE(list->notes[0], nullptr);
    EXPECT_STREQ(list->notes[0]->Text(), "typed");
}

TEST_F(AutosaveTest, FurtherChangePostponesTheSave)
{
    theSettings->SetLong(PI_AUTOSAVE_DELAY, 2);
    MakeList(notesPath);
    USHORT n = list->NewBlank();
    DisplayOf(list->notes[n])->Edit("first");
    ASSERT_TRUE(PumpUntil([&] { return autosaveCountdown == 1; }, 5s));
    DisplayOf(list->notes[n])->Edit("second");
    EXPECT_EQ(autosaveCountdown, 2);
    EXPECT_FALSE(Saved());
    ASSERT_TRUE(PumpUntil([&] { return Saved(); }, 5s));
    MakeList(notesPath);
    ASSERT_NE(list->notes[0], nullptr);
    EXPECT_STREQ(list->notes[0]->Text(), "second");
}

TEST_F(AutosaveTest, DelayZeroNeverSaves)
{
    theSettings->SetLong(PI_AUTOSAVE_DELAY, 0);
    MakeList(notesPath);
    USHORT n = list->NewBlank();
    DisplayOf(list->notes[n])->Edit("typed");
    list->notes[n]->Title();
    EXPECT_FALSE(PumpUntil([&] { return Saved(); }, 2500ms));
}

// Loading puts nothing on the countdown, and an idle countdown stays 0: it
// never wraps round to a save 18 hours later.
TEST_F(AutosaveTest, StartWithNotesLeavesNothingPending)
{
    MakeList(notesPath);
    DisplayOf(list->notes[list->NewBlank()])->Edit("kept");
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    Bytes saved = ReadAll(notesPath);
    std::filesystem::remove(notesPath + ".bak");

    MakeList(notesPath);
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(autosaveCountdown, 0);
    bool stayedZero = true;
    EXPECT_FALSE(PumpUntil([&] {
        stayedZero = stayedZero && autosaveCountdown == 0;
        return std::filesystem::exists(notesPath + ".bak");
    }, 2500ms));
    EXPECT_TRUE(stayedZero);
    EXPECT_EQ(ReadAll(notesPath), saved);
}

TEST_F(AutosaveTest, NothingIsSavedAfterStop)
{
    MakeList(notesPath);
    list->Modified();
    StopAutosave();
    EXPECT_FALSE(PumpUntil([&] { return Saved(); }, 2500ms));
}

TEST_F(AutosaveTest, DelayIsTakenTo16Bits)
{
    MakeList(notesPath);
    for (long delay : {10L, 65536L, 65537L}) {
        SCOPED_TRACE(delay);
        theSettings->SetLong(PI_AUTOSAVE_DELAY, delay);
        list->Modified();
        EXPECT_EQ(autosaveCountdown, static_cast<uint16_t>(delay));
        autosaveCountdown = 7;
        list->NewBlank();  // a note gaining a window restarts it too
        EXPECT_EQ(autosaveCountdown, static_cast<uint16_t>(delay));
        autosaveCountdown = 0;
    }
}

// A note refused because every slot is taken changes nothing on disk: the
// countdown stays as it was.
TEST_F(AutosaveTest, RefusedNoteSchedulesNoSave)
{
    theSettings->SetLong(PI_AUTOSAVE_DELAY, 30);
    MakeList(notesPath);
    for (int i = 0; i < MAX_NOTES; i++)
        ASSERT_EQ(list->NewBlank(), i);
    ASSERT_EQ(list->Save(notesPath.c_str()), 1);
    ASSERT_EQ(autosaveCountdown, 0);
    EXPECT_EQ(list->NewBlank(), NOTE_NONE);
    EXPECT_EQ(autosaveCountdown, 0);
    EXPECT_EQ(list->NewFromClipboard(), NOTE_NONE);
    EXPECT_EQ(autosaveCountdown, 0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"ERROR", "ERROR"}));
}

// A box shown by a save runs a message loop; a save asked for from inside it
// waits for the running one and then runs once.
TEST_F(AutosaveTest, SaveAskedForDuringASaveIsDeferred)
{
    std::string unwritable = dir + "/missing/jotta.nld";
    MakeList(notesPath);
    list->NewBlank();
    StepInBoxSeam nesting;
    bool writtenInside = true;
    int nestedResult = -1;
    nesting.inBox = [&] {
        nestedResult = list->Save(notesPath.c_str());
        writtenInside = Saved();
    };
    EXPECT_EQ(list->Save(unwritable.c_str()), 0);
    EXPECT_EQ(nestedResult, 1);
    EXPECT_FALSE(writtenInside);
    EXPECT_TRUE(Saved());
    ASSERT_EQ(nesting.boxes.size(), 1u);
    EXPECT_EQ(nesting.boxes[0].caption, "FILE ERROR");
}

}  // namespace
