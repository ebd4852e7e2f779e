// Runs before WinInitialize, so it may only look at the environment and the
// file system: the window system would abort the process without a display.
#include "app/desktopstart.h"

#include "app/settings.h"
#include "displayprobe.h"
#include "pm.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int GO_ON = -1;
constexpr long NOTES_HEADER_SIZE = 21;   // a notes file of no notes is its header alone

// "$XDG_DATA_HOME/jotta"; as the XDG base directory rules ask, a relative
// XDG_DATA_HOME is ignored in favour of ~/.local/share.
std::string dataFolder()
{
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return std::string(dataHome) + "/jotta";
    const char* home = getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "/";
    }
    return std::string(home) + "/.local/share/jotta";
}

// Creates the folder and its missing parents, private to the user as the
// XDG base directory rules ask.
bool makeFolders(const std::string& path)
{
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// The notes file that a start in folder would open: the one its settings
// name, or the default when there are none or the program would ignore them.
std::string notesPathIn(const std::string& folder)
{
    std::string notes = "jotta.nld";
    std::string ini = folder + "/" INI_FILE_NAME;
    struct stat st;
    if (stat(ini.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        HINI hini = PrfOpenProfile(NULLHANDLE, ini.c_str());   // exists: only read
        if (hini != NULLHANDLE) {
            LONG version = PrfQueryProfileInt(hini, "Profile", "Version", 0);
            char path[4096];
            if ((version == 0 || version == PROFILE_VERSION) &&
                PrfQueryProfileString(hini, "Files", "Notes", "jotta.nld", path, sizeof path) > 1)
                notes = path;
            PrfCloseProfile(hini);
        }
    }
    return notes[0] == '/' ? notes : folder + "/" + notes;
}

bool holdsNotes(const std::string& folder)
{
    struct stat st;
    return stat(notesPathIn(folder).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > NOTES_HEADER_SIZE;
}

bool inDataFolder = false;   // this start works in the user's data folder

int enterFolder(const std::string& folder)
{
    if (!makeFolders(folder) || chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "jotta: cannot use the folder %s: %s\n", folder.c_str(), std::strerror(errno));
        return 1;
    }
    inDataFolder = true;
    return GO_ON;
}

}  // namespace

bool StartedInDataFolder()
{
    return inDataFolder;
}

int PrepareDesktopStart()
{
    std::string launch;
    if (const char* v = getenv(DESKTOP_LAUNCH_VARIABLE))
        launch = v;
    unsetenv(DESKTOP_LAUNCH_VARIABLE);   // a matter of this start only

    if (std::string missing = PmChooseDisplay(); !missing.empty()) {
        std::fprintf(stderr, "jotta: cannot open the display: %s; Jotta needs an X11 or Wayland desktop\n",
                     missing.c_str());
        return 1;
    }

    if (launch == "menu")
        return enterFolder(dataFolder());
    if (launch == "autostart") {
        // Log-in brings back the notes of people who have some, nobody else's.
        std::string folder = dataFolder();
        return holdsNotes(folder) ? enterFolder(folder) : 0;
    }
    return GO_ON;
}
