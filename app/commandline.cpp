#include "app/commandline.h"

#include <algorithm>
#include <cstdint>
#include <strings.h>

#include "app/app.h"
#include "app/errorbox.h"
#include "app/settings.h"

namespace {

// A switch's value is the next argument, unless there is none or it looks
// like another switch.
bool hasValue(int i, int argc, char** argv) { return i + 1 < argc && argv[i + 1][0] != '-'; }

// The delay's number: blanks and tabs first, one sign, then decimal digits
// up to the first other character; none gives 0. A number too large for a
// setting stops at its largest value.
long DelayValue(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<int64_t>(value * 10 + (*text - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return static_cast<long>(value);
}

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
                theSettings->SetLong(PI_AUTOSAVE_DELAY, DelayValue(argv[++i]));
        } else if (strncasecmp(arg, "-c", 2) == 0) {
            theSettings->SetLong(PI_MISC_CONFIRMCLOSE, arg[2] == '-' ? 0 : 1);
        } else {
            ErrorBox("ERROR", "Unknown commandline argument \"%s\". Will be ignored.", arg);
        }
    }
}
