// One running program per notes file, and what the end of the session means
// while the program is still starting.
#pragma once

#include <string>

#include "app/commandline.h"

// From now until InstanceRunning, the end of the session ends the program at
// once without touching the notes file, whatever start-up box is open.
void CatchSessionEndAtStartUp();

// Where this user's lock of the notes file at path lives: a folder that only
// this user can enter, and in it the lock file and the socket through which
// the holder answers second starts, both named after the file's real path.
// Empty names when no such folder can be had.
struct InstancePlace {
    std::string folder;
    std::string lockFile;
    std::string socketFile;
};
InstancePlace InstancePlaceOf(const char* path);

enum class InstanceStart {
    First,       // this program holds the lock: start-up goes on
    Forwarded,   // the holder came forward and took the switches: end with 0
    NoAnswer,    // the holder does not answer (said in a box): end with 1
    NoLock,      // no private place for the lock (said in a box): end with 1
};
// Takes the lock of the notes file at path (its real path, links followed),
// or hands the switches to the program that holds it.
InstanceStart BeginInstance(const char* path, const CommandLineSwitches& switches);
// Start-up has reached the message loop: a session end now saves and exits
// through the note list window, the automatic save may run, and a display
// that goes away leaves the notes and the settings saved.
void InstanceRunning();
// Gives the lock up; called once the message loop has ended.
void EndInstance();
