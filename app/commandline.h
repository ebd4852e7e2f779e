// The command-line switches: -n <notes file>, -a <autosave delay>, -c / -c-.
#pragma once

// Applies the switches to theSettings; an unknown argument gets an error box
// and is ignored.
void ParseCommandLine(int argc, char** argv);
