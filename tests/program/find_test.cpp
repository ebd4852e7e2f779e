// Find and replace: the dialog with its stored texts and options, and the
// steps through the selected notes with their beeps.
#include "notelist_fixture.h"
#include "dialog_driver.h"

#include <deque>
#include <functional>

namespace {

// Tests the search at two levels: through the dialog, with DialogDriver steps that press its
// buttons and look at the fields, and directly through list->Find, where 1 means start over and 0
// means go on. Both work on the notes selected in the list and take text and options from
// theSettings. The outcome is read from the editor's selection, findSlot, the return value and the
// recorded beeps. Notes are added first, then the window is made, then the selection is set.
void PostCommand(HWND dlg, USHORT id)
{
    EXPECT_TRUE(WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE)));
}

std::string FieldText(HWND dlg, USHORT id)
{
    // The buffer is much larger than the 63 characters a field holds, so a shortened text comes
    // from the field and not from this helper.
    char text[256] = {};
    WinQueryDlgItemText(dlg, id, sizeof text, text);
    return text;
}

bool Checked(HWND dlg, USHORT id)
{
    return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
}

bool NextEnabled(HWND dlg)
{
    return WinIsWindowEnabled(WinWindowFromID(dlg, IDC_FIND_NEXT)) != 0;
}

// Checks the length of each beep here, so that callers need to compare only the pitches.
std::vector<ULONG> Tones(const std::vector<BeepRecord>& beeps)
{
    std::vector<ULONG> tones;
    for (const BeepRecord& b : beeps) {
        EXPECT_EQ(b.dur, 100u);
        tones.push_back(b.freq);
    }
    return tones;
}

// Two tones mean that no note is selected; three mean that the selected notes hold no further
// match.
const std::vector<ULONG> TwoTones = {1000, 2000};
const std::vector<ULONG> ThreeTones = {1000, 2000, 3000};

class FindTest : public NotelistTest {
protected:
    void SetUp() override
    {
        NotelistTest::SetUp();
        // Each test begins at slot 0, position 0 and with both options off, so expected matches do
        // not depend on an earlier search.
        findSlot = 0;
        findPos = 0;
        theSettings->SetFlag(PI_FIND_REPLACE, 0);
        theSettings->SetFlag(PI_FIND_CASESENSITIVE, 0);
    }

    void Search(const char* text)
    {
        theSettings->SetString(PI_FIND_TEXT, text);
    }

    // The selected stretch of a note's editor: first and last (exclusive).
    std::pair<LONG, LONG> Selection(USHORT number)
    {
        // The slot must hold a note, since the pointer is used unchecked. A note that was not
        // searched successfully reports (0, 0), which is how tests show that it was left alone.
        HWND mle = WindowOf(list->notes[number])->hwndMle;
        return {static_cast<LONG>(LONGFROMMR(WinSendMsg(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL), MPVOID))),
                static_cast<LONG>(LONGFROMMR(WinSendMsg(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL), MPVOID)))};
    }

    std::string TextOf(USHORT number) { return EditorText(WindowOf(list->notes[number])->hwndMle); }
};

using Sel = std::pair<LONG, LONG>;

TEST_F(FindTest, DialogShowsAndStoresTheTextsAndOptions)
{
    theSettings->SetString(PI_FIND_TEXT, "hello");
    theSettings->SetString(PI_FIND_REPLACETEXT, "bye");
    theSettings->SetFlag(PI_FIND_REPLACE, 1);
    theSettings->SetFlag(PI_FIND_CASESENSITIVE, 0);
    DialogDriver driver(list->pfd);
    driver
        .Then([](HWND dlg) {
            EXPECT_EQ(FieldText(dlg, IDC_FIND_TEXT), "hello");
            EXPECT_EQ(FieldText(dlg, IDC_FIND_REPLACETEXT), "bye");
            EXPECT_TRUE(Checked(dlg, IDC_FIND_REPLACE));
            EXPECT_FALSE(Checked(dlg, IDC_FIND_CASE));
            EXPECT_TRUE(NextEnabled(dlg));
            WinSetDlgItemText(dlg, IDC_FIND_TEXT, "needle");
            WinSetDlgItemText(dlg, IDC_FIND_REPLACETEXT, "thread");
            WinSendDlgItemMsg(dlg, IDC_FIND_REPLACE, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
            WinSendDlgItemMsg(dlg, IDC_FIND_CASE, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
            // Cancel is the way out here, yet the edited texts and options are expected in the
            // settings afterwards: closing the dialog stores them, it does not discard them.
            PostCommand(dlg, DID_CANCEL);
        });
    EXPECT_EQ(driver.Run(), 0);
    EXPECT_EQ(list->pfd->hwnd, NULLHANDLE);
    EXPECT_STREQ(theSettings->GetString(PI_FIND_TEXT), "needle");
    EXPECT_STREQ(theSettings->GetString(PI_FIND_REPLACETEXT), "thread");
    EXPECT_EQ(theSettings->GetFlag(PI_FIND_REPLACE), 0);
    EXPECT_EQ(theSettings->GetFlag(PI_FIND_CASESENSITIVE), 1);

    // They reach the settings file at the end of the run and come back.
    delete theSettings;
    // Reading the same file into a new profile shows that the values were written and not just
    // held in memory. The old profile has to be deleted first, because that is what writes them.
    theSettings = new SettingsProfile(settingsItems, iniPath.c_str(), PROFILE_VERSION);
    EXPECT_STREQ(theSettings->GetString(PI_FIND_TEXT), "needle");
    EXPECT_STREQ(theSettings->GetString(PI_FIND_REPLACETEXT), "thread");
    EXPECT_EQ(theSettings->GetFlag(PI_FIND_REPLACE), 0);
    EXPECT_EQ(theSettings->GetFlag(PI_FIND_CASESENSITIVE), 1);
}

TEST_F(FindTest, FieldsTakeAsManyCharactersAsAreReadBack)
{
    std::string longText(70, 'q');
    DialogDriver driver(list->pfd);
    driver.Then([&](HWND dlg) {
        // Of 70 characters set, 63 must remain in the field itself, not only in the stored
        // setting; otherwise the user would see text that is silently lost on closing.
        for (USHORT id : {IDC_FIND_TEXT, IDC_FIND_REPLACETEXT}) {
            WinSetDlgItemText(dlg, id, longText.c_str());
            EXPECT_EQ(FieldText(dlg, id), std::string(63, 'q')) << id;
        }
        // The system menu's Close stores the fields too.
        WinPostMsg(dlg, WM_CLOSE, MPVOID, MPVOID);
    });
    EXPECT_EQ(driver.Run(), 0);
    EXPECT_EQ(std::string(theSettings->GetString(PI_FIND_TEXT)), std::string(63, 'q'));
    EXPECT_EQ(std::string(theSettings->GetString(PI_FIND_REPLACETEXT)), std::string(63, 'q'));
}

TEST_F(FindTest, NoNoteSelectedBeepsTwiceAndDisablesNext)
{
    AddNoteAt(0, "Windows");
    MakeWindow();
    DialogDriver driver(list->pfd);
    // The press and the check are separate steps because the command is only posted: it is handled
    // after the first step returns and before the second begins.
    driver.Then([](HWND dlg) { PostCommand(dlg, IDC_FIND_FIRST); })
        .Then([&](HWND dlg) {
            EXPECT_EQ(Tones(seam->beeps), TwoTones);
            EXPECT_FALSE(NextEnabled(dlg));
            PostCommand(dlg, DID_CANCEL);
        });
    driver.Run();
    EXPECT_EQ(Selection(0), Sel(0, 0));
}

TEST_F(FindTest, SelectedNotesWithoutAMatchBeepThreeTimes)
{
    AddNoteAt(0, "nothing here");
    AddNoteAt(1, "nor here");
    AddNoteAt(2, "the word is here, unselected");
    MakeWindow();
    // Slot 2 holds the word but stays out of the selection, so three tones prove that only
    // selected notes are searched.
    SelectNotes({0, 1});
    DialogDriver driver(list->pfd);
    driver
        .Then([](HWND dlg) {
            WinSetDlgItemText(dlg, IDC_FIND_TEXT, "word");
            PostCommand(dlg, IDC_FIND_FIRST);
        })
        .Then([&](HWND dlg) {
            EXPECT_EQ(Tones(seam->beeps), ThreeTones);
            EXPECT_FALSE(NextEnabled(dlg));
            PostCommand(dlg, DID_CANCEL);
        });
    driver.Run();
    EXPECT_EQ(Selection(2), Sel(0, 0));
}

TEST_F(FindTest, TwoSelectedNotesAreFoundInOrderThenThreeBeeps)
{
    AddNoteAt(0, "match in an unselected note");
    Note* one = AddNoteAt(1, "first match here");
    AddNoteAt(2, "no");
    AddNoteAt(3, "another match, not selected");
    AddNoteAt(4, "the last match");
    MakeWindow();
    SelectNotes({1, 4});
    // Hidden beforehand, so that the first hit has something to bring forward.
    one->pnd->SetHidden(TRUE);
    DialogDriver driver(list->pfd);
    driver
        .Then([](HWND dlg) {
            WinSetDlgItemText(dlg, IDC_FIND_TEXT, "match");
            PostCommand(dlg, IDC_FIND_FIRST);
        })
        .Then([&](HWND dlg) {
            EXPECT_TRUE(NextEnabled(dlg));
            EXPECT_EQ(findSlot, 1);
            // "first " takes six characters, so "match" spans 6 up to but not including 11.
            EXPECT_EQ(Selection(1), Sel(6, 11));
            EXPECT_EQ(one->pnd->QueryHidden(), 0u) << "the note with the match comes forward";
            PostCommand(dlg, IDC_FIND_NEXT);
        })
        .Then([&](HWND dlg) {
            EXPECT_TRUE(NextEnabled(dlg));
            // The search passes over slot 3, which matches but is not selected, and lands on slot
            // 4.
            EXPECT_EQ(findSlot, 4);
            EXPECT_EQ(Selection(4), Sel(9, 14));
            EXPECT_TRUE(seam->beeps.empty());
            PostCommand(dlg, IDC_FIND_NEXT);
        })
        .Then([&](HWND dlg) {
            EXPECT_FALSE(NextEnabled(dlg));
            EXPECT_EQ(Tones(seam->beeps), ThreeTones);
            // MAX_NOTES lies past the last slot and marks a search that has run out.
            EXPECT_EQ(findSlot, MAX_NOTES);
            PostCommand(dlg, DID_CANCEL);
        });
    driver.Run();
    EXPECT_EQ(Selection(0), Sel(0, 0));
    EXPECT_EQ(Selection(3), Sel(0, 0));
}

TEST_F(FindTest, OverlappingMatchesAreFoundOneAfterAnother)
{
    AddNoteAt(0, "aaa");
    AddNoteAt(2, "xaa");
    MakeWindow();
    SelectNotes({0, 2});
    Search("aa");
    EXPECT_EQ(list->Find(1), 1);
    EXPECT_EQ(Selection(0), Sel(0, 2));
    // Without replacement the search resumes one character after the start of the last match, not
    // after its end. In "aaa" the hit at 0 is therefore followed by one at 1.
    EXPECT_EQ(list->Find(0), 1);
    EXPECT_EQ(Selection(0), Sel(1, 3));
    // Only one "a" is left from position 2, so the search leaves the note, skips empty slot 1 and
    // finds "aa" at 1 in slot 2.
    EXPECT_EQ(list->Find(0), 1);
    EXPECT_EQ(findSlot, 2);
    EXPECT_EQ(Selection(2), Sel(1, 3));
    EXPECT_EQ(list->Find(0), 0);
    EXPECT_EQ(Tones(seam->beeps), ThreeTones);
    // Past the end, "Do next" stays there; "Do first" starts over.
    seam->beeps.clear();
    EXPECT_EQ(list->Find(0), 0);
    EXPECT_EQ(Tones(seam->beeps), ThreeTones);
    EXPECT_EQ(list->Find(1), 1);
    EXPECT_EQ(findSlot, 0);
}

TEST_F(FindTest, ReplacementReplacesEachMatchAsItIsFound)
{
    AddNoteAt(0, "cat and cat");
    AddNoteAt(1, "a cat");
    MakeWindow();
    SelectNotes({0, 1});
    Search("cat");
    theSettings->SetFlag(PI_FIND_REPLACE, 1);
    theSettings->SetString(PI_FIND_REPLACETEXT, "cats");
    // Finding and replacing are one step: the text has already changed when Find returns, and the
    // second "cat" stays until the next call.
    EXPECT_EQ(list->Find(1), 1);
    EXPECT_EQ(TextOf(0), "cats and cat");
    EXPECT_EQ(list->Find(0), 1);
    EXPECT_EQ(TextOf(0), "cats and cats");
    EXPECT_EQ(list->Find(0), 1);
    EXPECT_EQ(TextOf(1), "a cats");
    EXPECT_EQ(list->Find(0), 0);
    EXPECT_EQ(TextOf(0), "cats and cats");
}

// Each step goes on behind the inserted text, so a replacement that holds
// the search text is not replaced again and again.
TEST_F(FindTest, ReplacementHoldingTheSearchTextDoesNotRunAway)
{
    AddNoteAt(0, "2 and 2");
    MakeWindow();
    SelectNotes({0});
    Search("2");
    theSettings->SetFlag(PI_FIND_REPLACE, 1);
    theSettings->SetString(PI_FIND_REPLACETEXT, "22");
    EXPECT_EQ(list->Find(1), 1);
    EXPECT_EQ(TextOf(0), "22 and 2");
    // After the first step the search resumes at position 2 and hits the last "2" at 7. Resuming
    // at 1 would hit the inserted text and give "222 and 2".
    EXPECT_EQ(list->Find(0), 1);
    EXPECT_EQ(TextOf(0), "22 and 22");
    EXPECT_EQ(list->Find(0), 0);
    EXPECT_EQ(TextOf(0), "22 and 22");
    EXPECT_EQ(Tones(seam->beeps), ThreeTones);
}

// "Do first" starts over at the first selected note also in the middle of
// a search.
TEST_F(FindTest, FirstStartsOverWhileASearchIsUnderWay)
{
    AddNoteAt(0, "aXbXc");
    AddNoteAt(1, "X");
    MakeWindow();
    SelectNotes({0, 1});
    Search("X");
    ASSERT_EQ(list->Find(1), 1);
    ASSERT_EQ(list->Find(0), 1);
    // Both matches lie in slot 0, so the slot alone could not show a restart; the selection has to
    // go back from 3 to 1.
    ASSERT_EQ(Selection(0), Sel(3, 4));
    EXPECT_EQ(list->Find(1), 1);
    EXPECT_EQ(findSlot, 0);
    EXPECT_EQ(Selection(0), Sel(1, 2));
}

TEST_F(FindTest, CaseSensitivityDecidesWhatMatches)
{
    AddNoteAt(0, "Word WORD word");
    MakeWindow();
    SelectNotes({0});
    Search("word");
    struct Case {
        long sensitive;
        std::vector<Sel> matches;
    };
    const Case cases[] = {
        {0, {{0, 4}, {5, 9}, {10, 14}}},
        {1, {{10, 14}}},
    };
    for (const Case& c : cases) {
        theSettings->SetFlag(PI_FIND_CASESENSITIVE, c.sensitive);
        std::vector<Sel> found;
        // The first pass starts over and the later ones go on, until Find returns 0. Starting over
        // also keeps the end of the previous case from affecting this one.
        for (int first = 1; list->Find(first); first = 0)
            found.push_back(Selection(0));
        EXPECT_EQ(found, c.matches) << "case sensitive " << c.sensitive;
    }
}

TEST_F(FindTest, NextAfterTheNoteWasClosedMovesOn)
{
    AddNoteAt(1, "match");
    AddNoteAt(4, "match");
    MakeWindow();
    SelectNotes({1, 4});
    Search("match");
    ASSERT_EQ(list->Find(1), 1);
    ASSERT_EQ(findSlot, 1);
    // Closing empties slot 1 while findSlot still points to it, so the next step must cope with a
    // null entry and go on to slot 4.
    list->notes[1]->Close();
    ASSERT_EQ(list->notes[1], nullptr);
    EXPECT_EQ(list->Find(0), 1);
    EXPECT_EQ(findSlot, 4);
    EXPECT_EQ(Selection(4), Sel(0, 5));
}

TEST_F(FindTest, NextWithoutFirstStartsAtTheFirstSelectedNote)
{
    AddNoteAt(3, "a match");
    MakeWindow();
    SelectNotes({3});
    Search("match");
    // Nothing searched yet in this run: slot 0 holds no note.
    EXPECT_EQ(list->Find(0), 1);
    EXPECT_EQ(findSlot, 3);
    EXPECT_EQ(Selection(3), Sel(2, 7));
}

TEST_F(FindTest, FindCommandOpensTheDialog)
{
    MakeWindow();
    DialogDriver driver(list->pfd);
    std::string title;
    driver.Then([&](HWND dlg) {
        char text[32] = {};
        WinQueryWindowText(dlg, sizeof text, text);
        title = text;
        PostCommand(dlg, DID_CANCEL);
    });
    // The first step is posted before the dialog exists and waits in the queue until the dialog's
    // own loop picks it up. It has to come before the command, which does not return until the
    // dialog is closed. Run() would open the dialog itself and bypass the command.
    driver.Start();
    Window()->Command(IDM_SEL_FIND);
    // The title was copied inside the step because the dialog window is gone by now.
    EXPECT_EQ(title, "Find");
    EXPECT_EQ(list->pfd->hwnd, NULLHANDLE);
}

}  // namespace
