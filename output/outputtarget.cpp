// Output never goes into a file of the notes or the settings: a printout over
// the notes file became its backup at the next save.
#include "output/outputtarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/desktopstart.h"
#include "app/settings.h"
#include "notes/filesafety.h"

namespace {

std::string CurrentFolder()
{
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? cwd.get() : ".";
}

// The path with its links followed, from the root, through the real path of
// its folder; a folder that does not exist stays as written.
std::string RealPath(const std::string& path)
{
    std::string file = FollowLinks(path);
    if (file.empty())
        return file;
    if (file[0] != '/')
        file = CurrentFolder() + "/" + file;
    size_t slash = file.find_last_of('/');
    std::string folder = slash == 0 ? "/" : file.substr(0, slash);
    std::string base = file.substr(slash + 1);
    std::unique_ptr<char, decltype(&std::free)> real(realpath(folder.c_str(), nullptr), &std::free);
    if (!real)
        return file;
    std::string out = real.get();
    return (out == "/" ? out : out + "/") + base;
}

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

std::string OutputFileName(const char* name)
{
    std::string file = name ? name : "";
    const char* home = getenv("HOME");
    if (file.empty() || file[0] == '/' || !StartedInDataFolder() || !home || home[0] != '/')
        return file;
    return std::string(home) + "/" + file;
}

bool IsFileOfOurs(const std::string& file)
{
    if (file.empty())
        return false;
    std::string target = RealPath(file);
    const char* notes = theSettings ? theSettings->GetString(PI_FILES_NOTES) : nullptr;
    const char* settings = theSettings ? theSettings->GetFileName() : nullptr;
    std::vector<std::string> names, prefixes;
    if (notes && *notes) {
        std::string n = RealPath(notes);
        names = {n, n + ".bak"};
        prefixes = {n + ".tmp", n + ".bak.tmp", n + ".unreadable"};
    }
    if (settings && *settings) {
        std::string s = RealPath(settings);
        names.push_back(s);
        prefixes.push_back(s + ".tmp");
    }
    for (const std::string& name : names)
        if (target == name || SameFile(target, name))
            return true;
    for (const std::string& prefix : prefixes)
        if (StartsWith(target, prefix))
            return true;
    return false;
}
