#include "app/commandline.h"

#include <cstdlib>
#include <strings.h>

#include "app/app.h"
#include "app/errorbox.h"
#include "app/settings.h"

namespace {

// A switch's value is the next argument, unless there is none or it looks
// like another switch.
bool hasValue(int i, int argc, char** argv) { return i + 1 < argc && argv[i + 1][0] != '-'; }

}  // namespace

void ParseCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (strcasecmp(arg, "-n") == 0) {
            if (hasValue(i, argc, argv))
                theSettings->SetString(PI_FILES_NOTES, argv[++i]);
        } else if (strcasecmp(arg, "-a") == 0) {
            if (hasValue(i, argc, argv))
                theSettings->SetLong(PI_AUTOSAVE_DELAY, std::atol(argv[++i]));
        } else if (strncasecmp(arg, "-c", 2) == 0) {
            theSettings->SetLong(PI_MISC_CONFIRMCLOSE, arg[2] == '-' ? 0 : 1);
        } else {
            ErrorBox("ERROR", "Unknown commandline argument \"%s\". Will be ignored.", arg);
        }
    }
}
