/*
 * Reads the program's arguments in two independent ways. AnswerHelpOrVersion only scans and
 * prints, so it needs no settings object; ParseCommandLine writes through theSettings, which must
 * exist by then. The notes path goes into the settings during the parse, while delay and confirm
 * are gathered in a CommandLineSwitches and stored by ApplySwitches. That record is also returned,
 * so the same values can be handed on and applied elsewhere.
 */
#include "app/commandline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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
int32_t DelayValue(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    // Only one sign is skipped: "+-5" stops at the minus and gives 0.
    bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    int64_t value = 0;
    // Capping at each digit keeps the product far from the 64-bit limit. The cap is 2147483648,
    // one above INT32_MAX, because the lowest negative value has that magnitude: "-99999999999"
    // gives -2147483648, the same digits without the sign 2147483647.
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<int64_t>(value * 10 + (*text - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return static_cast<int32_t>(value);
}

const char* const HELP_TEXT =
    "Usage: jotta [-n NOTESFILE] [-a SECONDS] [-c | -c-]\n"
    "Sticky notes for the desktop: every note is a small window of its own.\n"
    "\n"
    "  -n NOTESFILE  keep the notes in NOTESFILE (default: jotta.nld in the current folder)\n"
    "  -a SECONDS    save automatically SECONDS after the last change (default: 10)\n"
    "  -c            ask before a note is closed and deleted (the default)\n"
    "  -c-           close and delete notes without asking\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "The switches are kept in jotta.ini in the current folder and stay in force for later\n"
    "starts. A start on a notes file that a running Jotta has open brings that one's note\n"
    "list to the front and hands it the switches.\n";

}  // namespace

CommandLineSwitches ParseCommandLine(int argc, char** argv)
{
    CommandLineSwitches given;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (strcasecmp(arg, "-n") == 0) {
            if (hasValue(i, argc, argv))
                theSettings->SetString(PI_FILES_NOTES, argv[++i]);
        } else if (strcasecmp(arg, "-a") == 0) {
            // Without a value the switch is passed over silently and hasDelay stays as it was.
            if (hasValue(i, argc, argv)) {
                given.hasDelay = true;
                given.delay = DelayValue(argv[++i]);
            }
        } else if (strncasecmp(arg, "-c", 2) == 0) {
            // Only the first two characters are matched and the third decides: "-C-" gives 0, "-c"
            // and "-cx" give 1.
            given.hasConfirm = true;
            given.confirm = arg[2] == '-' ? 0 : 1;
        } else {
            ErrorBox("ERROR", "Unknown commandline argument \"%s\". Will be ignored.", arg);
        }
    }
    // Applied after the loop, so the last of repeated switches counts.
    ApplySwitches(given);
    return given;
}

void ApplySwitches(const CommandLineSwitches& switches)
{
    // A switch that was not given leaves its stored setting alone.
    if (switches.hasDelay)
        theSettings->SetLong(PI_AUTOSAVE_DELAY, switches.delay);
    if (switches.hasConfirm)
        theSettings->SetLong(PI_MISC_CONFIRMCLOSE, switches.confirm);
}

int AnswerHelpOrVersion(int argc, char** argv)
{
    // A full pass for --help comes first, so it wins over an earlier --version.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(HELP_TEXT, stdout);
            // Flushing here makes a failed write show up as exit code 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("jotta %s\n", JOTTA_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return -1;
}
