// The output devices the user picks from, and how each is reached here: the
// default printer is the print spooler's queue, fed through its lp command;
// the parallel ports are their device files.
#pragma once

#include <sys/types.h>

#include <cstdio>

struct OutputDevice {
    const char* name;      // the name the device is known by ("PRN", "NUL")
    const char* listText;  // its entry in the output dialog's drop-down list
    const char* path;      // the device file written; NULL for the print queue
};

#define OUTPUT_DEVICE_COUNT 5

extern const OutputDevice outputDevices[OUTPUT_DEVICE_COUNT];

// The name of a stored device index; "" for an index outside the table.
const char* OutputDeviceName(long index);

// Opens the device of a stored index for binary writing. For the print queue
// the stream is a pipe into a started lp and *pidSpooler its process;
// otherwise *pidSpooler is -1. NULL with errno set when it cannot be opened
// (an index outside the table opens the empty name, which fails).
FILE* OpenOutputDevice(long index, pid_t* pidSpooler);

// Waits for a spooler started by OpenOutputDevice: 0 when it took the job,
// else an errno value (EIO when it failed or was killed).
int WaitSpooler(pid_t pidSpooler);
