// The INI reader as start-up runs it: the settings read from the file
// through the profile services, then written back at "exit". What is
// written must read back as itself: a second start and exit on the written
// file writes the very same bytes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "app/settings.h"
#include "fuzz_setup.h"
#include "pm.h"

namespace {

// One start and exit: load the settings, ask for every one of them as the
// program does, and write them back. The file's content afterwards.
std::string StartAndExit(const std::string& path)
{
    auto* settings = new SettingsProfile(settingsItems, path.c_str(), PROFILE_VERSION);
    for (USHORT id = PI_PRINT_STYLE; id <= PI_MISC_TITLEREMOVED; id++) {
        settings->GetLong(id);
        settings->GetString(id);
        unsigned long size = 0;
        settings->GetBinary(id, &size);
    }
    delete settings;
    return FuzzReadFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    std::string path = FuzzFolder() + "/jotta.ini";
    FuzzWriteFile(path, data, size);

    // Any profile handle the file gives is usable and closes.
    HINI hini = PrfOpenProfile(hab, path.c_str());
    if (hini != NULLHANDLE) {
        ULONG length = 0;
        PrfQueryProfileSize(hini, "Profile", "Version", &length);
        PrfQueryProfileInt(hini, "Profile", "Version", 0);
        if (!PrfCloseProfile(hini)) {
            std::fprintf(stderr, "ini: a profile that was read could not be closed\n");
            std::abort();
        }
    }

    std::string first = StartAndExit(path);
    std::string second = StartAndExit(path);
    if (first != second) {
        std::fprintf(stderr, "ini: the written file does not read back as itself\n"
                             "--- first ---\n%s\n--- second ---\n%s\n",
                     first.c_str(), second.c_str());
        std::abort();
    }
    FuzzClearFolder();
    return 0;
}
