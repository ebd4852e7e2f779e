// The three-way merge of the notes with a notes file another machine wrote
// (or a conflict copy a sync engine put beside ours), note number by note
// number, the text and the look (display block) each on its own. Knows no
// window: it plans, NoteList applies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pm.h"

// One note as a notes file holds it: its text bytes and its display block,
// type byte included.
struct NoteBytes {
    bool present = false;
    std::string text;
    std::string look;
};

// Every slot of one notes file (MAX_NOTES entries).
using NotesImage = std::vector<NoteBytes>;

// Our side of a slot: what a save would write now.
struct OurNote : NoteBytes {
    bool typing = false;  // its editor has the focus or edits not yet fetched
};

// Where theirs comes from. The notes file at our path descends from what we
// last read or wrote, so a change there is taken. A conflict copy holds a
// version that lost against another one: none of its changes replaces or
// removes a note of ours, what differs comes as a new note.
enum class MergeSource { NotesFile, ConflictCopy };

struct MergePlan {
    struct Take {
        USHORT slot;
        bool text;  // theirs text into our note
        bool look;  // theirs look into our note
    };
    struct Copy {
        USHORT from;  // theirs slot
        USHORT to;    // the free slot of ours it goes into
    };
    std::vector<Take> take;
    std::vector<USHORT> create;  // theirs note made here under its own number
    std::vector<USHORT> close;   // deleted there and unchanged here
    std::vector<Copy> copies;    // theirs beside ours as a new note
    int leftOut = 0;             // theirs notes that found no free slot

    bool Empty() const { return take.empty() && create.empty() && close.empty() && copies.empty(); }
};

// A fresh image with every slot empty.
NotesImage EmptyImage();

// What to do so that ours holds every change of theirs, given the base
// (what we last read or wrote); ours and theirs have MAX_NOTES entries.
MergePlan PlanMerge(const NotesImage& base, const std::vector<OurNote>& ours,
                    const NotesImage& theirs, MergeSource source);

// Reads a whole notes file's bytes into an image; true when every byte was
// a valid header or record (the same limits as loading).
bool ReadNotesImage(std::string_view bytes, NotesImage& image);

// Whether name (without folder) is a conflict copy that Syncthing,
// Nextcloud/ownCloud or Dropbox made of the notes file named notesName.
bool IsConflictCopy(const std::string& name, const std::string& notesName);

// The name a notes file is kept under beside notesName when its notes do not
// fit into ours: a conflict copy of its own kind, stamped with the local time.
std::string ConflictCopyName(const std::string& notesName, long long unixTime);
