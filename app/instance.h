// One running program per notes file, and what the end of the session means
// while the program is still starting.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

// From now until InstanceRunning, the end of the session ends the program at
// once without touching the notes file, whatever start-up box is open.
void CatchSessionEndAtStartUp();
// Where the program that holds the lock of the notes file at path answers
// second starts: an abstract socket named after the file's real path.
sockaddr_un InstanceAddress(const char* path, socklen_t* length);
// Takes the lock of the notes file at path (its real path, links followed).
// false when another program holds it: that one was asked to bring its note
// list window to the front, and this one is to end with exit code 0.
bool BeginInstance(const char* path);
// Start-up has reached the message loop: a session end now saves and exits
// through the note list window, the automatic save may run, and a display
// that goes away leaves the notes and the settings saved.
void InstanceRunning();
// Gives the lock up; called once the message loop has ended.
void EndInstance();
