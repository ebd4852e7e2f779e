// One save of the notes file in two halves: the file's bytes are made on the
// user-interface thread (no disk), the safe write runs on any thread, and its
// result is told on the user-interface thread again.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "notes/fileidentity.h"
#include "notes/merge.h"

// A note's text written out of line: the note's own block, kept alive for
// the write however the note changes meanwhile, and its place among bytes.
struct NotesText {
    size_t at = 0;                        // offset in bytes the text goes before
    std::shared_ptr<const char[]> block;  // never changed once made
    size_t length = 0;
};

struct NotesWrite {
    std::string path;         // the notes path as the user gave it, for the messages
    std::string bytes;        // the file without the texts listed in texts
    std::vector<NotesText> texts;  // in the order of their places
    std::string blockedPath;  // a file that must not be saved over (kept aside in vain)
    int blockedErr = 0;       // why it could not be kept aside
    std::string file;         // the file written: path with its links followed
    int err = 0;              // 0 when written, else the errno of the failure
    bool blocked = false;     // the failure is blockedPath's, told already at start-up
    int backupErr = 0;        // written, but the old file did not become the backup
    // Another machine's file is never saved over unseen.
    bool checkSeen = false;   // only a file that is still seen may be replaced
    FileIdentity seen;        // the file as this program last read or wrote it
    bool replaced = false;    // it was not: nothing was written, a merge comes first
    FileIdentity written;     // the new file, once in place
    std::shared_ptr<NotesImage> image;  // the notes as written: the next base
    std::vector<std::pair<std::string, FileIdentity>> mergedCopies;  // removed once written
};

// Writes w.bytes, with w.texts in their places, safely to the file w.path
// names (links followed): a synced temporary file renamed into place, the old
// file becoming "<file>.bak", the folder synced, leftovers of killed saves
// removed. Touches no window and no note, so it may run on any thread. Does
// nothing when w.err is already set. The conflict copies merged into the
// notes are removed once they are written.
void WriteNotes(NotesWrite& w);
