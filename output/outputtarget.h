// Where output to a file goes: the name the settings hold taken from the
// right folder, and never one of the program's own files.
#pragma once

#include <string>

// The file that output named `name` writes: a relative name is taken from the
// user's home folder when the program works in its own hidden data folder (a
// start from the menu or at log-in), else from the current directory.
std::string OutputFileName(const char* name);

// True when the file (compared by its real path, links followed, and by
// identity when it exists) is the notes file, its backup, a temporary or
// unreadable copy of it, or the settings file or a temporary copy of that.
bool IsFileOfOurs(const std::string& file);
