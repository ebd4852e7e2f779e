// The file operations behind a safe save of the notes file: the write
// itself, following symbolic links, temporary names, syncing, keeping an
// unreadable file aside and removing what a killed save left behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "notes/fileidentity.h"

// Syncs one open file or folder to the disk; 0 or -1 with errno. Every sync
// of a save goes through it, so that tests can see which files were synced.
extern int (*notesFileSync)(int fd);

// Creates a new file (O_CREAT | O_EXCL) for writing with the given mode, the
// umask applying; a descriptor or -1 with errno. Every file a save creates
// goes through it, so that tests can see each one from its first byte.
extern int (*notesFileCreate)(const char* path, mode_t mode);

// Makes to a second name of the file at from; 0 or -1 with errno. Tests
// point it elsewhere to make the backup a copy.
extern int (*notesFileLink)(const char* from, const char* to);

// Renames from to to, never over an existing file; 0 or -1 with errno. Tests
// point it elsewhere to make keeping a file aside fail.
extern int (*renameNoReplace)(const char* from, const char* to);

// The folder a path is in ("." for a bare name) and its last part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// The file a path names once every symbolic link on it has been followed
// (also when the last target does not exist). Relative links are taken from
// their own folder.
std::string FollowLinks(const std::string& path);

// A name beside path that no file of ours has yet: path + suffix + pid + "." +
// counter. RemoveLeftovers recognises exactly this pattern.
std::string FreshName(const std::string& path, const char* suffix);

// Syncs the folder that holds path, so that a rename in it is on the disk.
void SyncFolderOf(const std::string& path);

// Copies the file at from into a new file at to (which must not exist) that
// has from's mode from its first byte; 0 or the errno of the first failure,
// with nothing left at to.
int CopyFile(const char* from, const char* to);

// Renames path to "<path>.unreadable", or the first free
// "<path>.unreadable.N"; 0 and the name in kept, or the errno of the failure.
int KeepAside(const std::string& path, std::string& kept);

// Removes the temporary files that a killed save of file left beside it
// ("<file>.tmp.<pid>.<n>" and "<file>.bak.tmp.<pid>.<n>"), of this process or
// of a process that no longer runs.
void RemoveLeftovers(const std::string& file);

// Writes the pieces one after the other to a new temporary file beside file,
// syncs it and puts it in place, the old file becoming "<file>.bak". 0, or the
// errno of the failure, in which case the file and its backup are as before.
// *backupErr is set when the new file is in place but the old one could not
// become the backup.
// Given seen, a file at the path that is not that one (another machine's,
// put there meanwhile) is left as it is: *replaced is set and nothing is
// written. Given written, it receives the new file's identity.
int WriteNotesFile(const std::string& file, const std::vector<std::string_view>& pieces,
                   int* backupErr, const FileIdentity* seen = nullptr,
                   FileIdentity* written = nullptr, bool* replaced = nullptr);
