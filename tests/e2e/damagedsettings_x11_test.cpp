// The real program after one character of its settings file was damaged in
// a stored window look: it starts with the built-in look instead of ending
// at the fatal box (exit code 255), and writes a readable look again.
#include "desktop_session.h"
#include "notefile_bytes.h"

namespace {

using namespace session;

const char* const LIST = "Jotta  - Notelist";
const char* const NOTE = "Damaged look";

struct Damage {
    const char* name;
    const char* section;   // whose "DisplayData" line is damaged
    size_t at;             // index in the value as written ("hex:...")
    char by;               // the new character; 0: the character is deleted
};

const Damage damages[] = {
    {"note_digit_not_hex", "Note", 10, 'g'},
    {"note_digit_lost", "Note", 57, 0},
    {"note_prefix", "Note", 0, 'x'},
    {"note_colon", "Note", 3, ';'},
    {"note_quote", "Note", 0, '"'},
    {"list_digit_not_hex", "Notelist", 20, 'z'},
    {"list_digit_lost", "Notelist", 100, 0},
    {"list_colon", "Notelist", 3, ' '},
};

class DamagedLook : public DesktopSession, public ::testing::WithParamInterface<Damage> {
protected:
    // Starts the program, waits for its windows, ends it as a session end
    // does; its exit code, or -1 when a window never showed.
    int runOnce()
    {
        pid_t pid = start(JOTTA_EXE, {"-a", "0"});
        bool shown = !findWindow(LIST).empty() && !findWindow(NOTE).empty();
        kill(pid, SIGTERM);
        int status = ended(pid);
        if (!shown || status == -1 || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
};

TEST_P(DamagedLook, StartsWithTheBuiltInLook)
{
    const Damage& d = GetParam();
    {
        std::ofstream out(dir + "/jotta.nld", std::ios::binary);
        out << notefile::header() << notefile::note(0, NOTE, {});
    }
    // A first run writes both looks into the settings file.
    ASSERT_EQ(runOnce(), 0) << "the first run";
    std::string ini = readText(dir + "/jotta.ini");
    size_t section = ini.find(std::string("[") + d.section + "]\n");
    ASSERT_NE(section, std::string::npos);
    size_t value = ini.find("DisplayData = ", section);
    ASSERT_NE(value, std::string::npos);
    value += std::strlen("DisplayData = ");
    ASSERT_EQ(ini.compare(value, 4, "hex:"), 0) << "no stored look in " << d.section;
    if (d.by)
        ini[value + d.at] = d.by;
    else
        ini.erase(value + d.at, 1);
    std::ofstream(dir + "/jotta.ini", std::ios::binary) << ini;

    EXPECT_EQ(runOnce(), 0) << "the start after the damage";
    std::string stored = iniValue(readText(dir + "/jotta.ini"), d.section, "DisplayData");
    EXPECT_EQ(stored.size(), 4 + 2 * (std::string(d.section) == "Note" ? 116u : 88u))
        << "no readable look written back: " << stored;
}

INSTANTIATE_TEST_SUITE_P(Settings, DamagedLook, ::testing::ValuesIn(damages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
