// The command-line switches: -n <notes file>, -a <autosave delay>, -c / -c-,
// and the two that every Linux program answers: --help and --version.
#pragma once

#include <cstdint>

// The switches that a start was given, beyond the notes path: what a second
// start on the same notes file hands to the program that runs it.
struct CommandLineSwitches {
    bool hasDelay = false;
    int32_t delay = 0;       // "Autosave"/"Delay"
    bool hasConfirm = false;
    int32_t confirm = 0;     // "Misc"/"ConfirmClose"
};

// Applies the switches to theSettings; an unknown argument gets an error box
// and is ignored. Returns the delay and confirm switches that were given.
CommandLineSwitches ParseCommandLine(int argc, char** argv);
// Makes the given switches the settings, as if the program had been started
// with them.
void ApplySwitches(const CommandLineSwitches& switches);
// --help or --version anywhere on the command line: prints the answer to
// standard output and returns 0, touching no file; else -1.
int AnswerHelpOrVersion(int argc, char** argv);
