// The end of the program on a broken internal condition.
#pragma once

// Shows the caption and text in the error box, then ends the process at once
// with exit code 255, saving nothing.
[[noreturn]] void FatalError(const char* caption, const char* text);
