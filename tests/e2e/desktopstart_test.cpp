// What the program (and the palette) does before it opens a window: without
// a display it says so in one line and ends with 1, touching no file; started
// at log-in by a person without notes it ends at once.
#include <gtest/gtest.h>

#include "launch.h"

#include <fstream>

#include "app/desktopstart.h"

namespace {

using launch::Child;
using launch::filesBelow;
using launch::TempDir;

const char* const NO_DISPLAY =
    "jotta: cannot open the display: DISPLAY is not set; Jotta needs an X11 or Wayland desktop\n";
const char* const NO_WAYLAND_DISPLAY =
    "jotta: cannot open the display: WAYLAND_DISPLAY is not set; Jotta needs an X11 or Wayland desktop\n";

// A display number that no X server of this machine serves (checked below).
const char* const DEAD_DISPLAY = ":239";
const char* const NO_X_SERVER =
    "jotta: cannot open the display: no X server answers at DISPLAY=:239; Jotta needs an X11 or Wayland desktop\n";

struct NoDisplayCase {
    const char* name;
    const char* entry;      // the desktop entry whose command starts it, or nullptr: a terminal
    const char* platform;   // QT_QPA_PLATFORM, or nullptr
    const char* display;    // DISPLAY, or nullptr
    const char* message;
};

const char* const PALETTE_NO_DISPLAY = "jotta-palette: cannot open the display: DISPLAY is not set; "
                                       "Jotta Palette needs an X11 or Wayland desktop\n";

const NoDisplayCase noDisplayCases[] = {
    {"terminal", nullptr, nullptr, nullptr, NO_DISPLAY},
    {"menu", "io.github.jotta.Jotta.desktop", nullptr, nullptr, NO_DISPLAY},
    {"x11_chosen", nullptr, "xcb", nullptr, NO_DISPLAY},
    {"wayland_chosen", nullptr, "wayland", nullptr, NO_WAYLAND_DISPLAY},
    {"either_chosen", nullptr, "wayland;xcb", nullptr, NO_WAYLAND_DISPLAY},
    {"no_x_server", nullptr, nullptr, DEAD_DISPLAY, NO_X_SERVER},
    {"no_x_server_menu", "io.github.jotta.Jotta.desktop", nullptr, DEAD_DISPLAY, NO_X_SERVER},
#ifdef JOTTA_PALETTE_EXE
    {"palette_menu", "io.github.jotta.JottaPalette.desktop", nullptr, nullptr, PALETTE_NO_DISPLAY},
#endif
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, OneLineExitOneNoFile)
{
    const NoDisplayCase& c = GetParam();
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    std::map<std::string, std::string> env = launch::userSession(tmp.path);
    if (c.platform)
        env["QT_QPA_PLATFORM"] = c.platform;
    if (c.display) {
        ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X239")) << "display :239 is in use here";
        env["DISPLAY"] = c.display;
    }
    std::vector<std::string> argv{JOTTA_EXE};
    if (c.entry)
        argv = launch::execOf(std::filesystem::path(JOTTA_DATA_DIR) / c.entry);

    Child child;
    ASSERT_TRUE(child.start(argv, tmp.path / "cwd", env));
    EXPECT_EQ(child.waitExit(), 1);
    EXPECT_EQ(child.standardError(), c.message);
    EXPECT_EQ(filesBelow(tmp.path), (std::vector<std::string>{"cwd", "home"}));
}

INSTANTIATE_TEST_SUITE_P(Starts, NoDisplay, ::testing::ValuesIn(noDisplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The autostart entry runs for everyone who logs in; with no notes in the
// menu entry's folder it must neither open a window nor leave a file.
struct AutostartCase {
    const char* name;
    const char* notesBytes;   // the notes file in the folder, or nullptr: no folder at all
};

const AutostartCase autostartCases[] = {
    {"no_folder", nullptr},
    {"empty_notes_file", "Jotta notes file\r\n\x1A\x02"},   // the header of a file without notes
};

class AutostartWithoutNotes : public ::testing::TestWithParam<AutostartCase> {};

TEST_P(AutostartWithoutNotes, EndsAtOnceTouchingNothing)
{
    const AutostartCase& c = GetParam();
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    std::map<std::string, std::string> env = launch::userSession(tmp.path);
    std::vector<std::string> expected{"cwd", "home"};
    if (c.notesBytes) {
        std::filesystem::create_directories(tmp.path / "data/jotta");
        std::ofstream(tmp.path / "data/jotta/jotta.nld", std::ios::binary).write(c.notesBytes, 21);
        expected = {"cwd", "data", "data/jotta", "data/jotta/jotta.nld", "home"};
    }
    // Offscreen, so that a wrong start would run (and be caught) rather than fail.
    env["QT_QPA_PLATFORM"] = "offscreen";
    auto argv = launch::execOf(std::filesystem::path(JOTTA_DATA_DIR) / "io.github.jotta.Jotta.autostart.desktop");
    ASSERT_FALSE(argv.empty());

    Child child;
    ASSERT_TRUE(child.start(argv, tmp.path / "cwd", env));
    EXPECT_EQ(child.waitExit(), 0) << "the autostart entry started the program";
    EXPECT_EQ(child.standardError(), "");
    EXPECT_EQ(filesBelow(tmp.path), expected);
    if (c.notesBytes) {
        EXPECT_EQ(std::filesystem::file_size(tmp.path / "data/jotta/jotta.nld"), 21u);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, AutostartWithoutNotes, ::testing::ValuesIn(autostartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --help and --version answer on standard output and end with 0 before
// anything else: no display needed, no file made, whatever else is given.
struct AnswerCase {
    const char* name;
    std::vector<std::string> args;
    bool fromMenu;        // started by the menu entry's way (its data folder)
    const char* starts;   // how the standard output begins
};

const AnswerCase answerCases[] = {
    {"help", {"--help"}, false, "Usage: jotta [-n NOTESFILE] [-a SECONDS] [-c | -c-]\n"},
    {"version", {"--version"}, false, "jotta " JOTTA_VERSION "\n"},
    {"help_among_switches", {"-a", "3", "--help", "-c-"}, false, "Usage: jotta "},
    {"version_from_the_menu", {"--version"}, true, "jotta " JOTTA_VERSION "\n"},
};

class AnswersOnly : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswersOnly, PrintsEndsWithZeroTouchesNothing)
{
    const AnswerCase& c = GetParam();
    TempDir tmp, out;
    ASSERT_FALSE(tmp.path.empty());
    ASSERT_FALSE(out.path.empty());
    std::map<std::string, std::string> env = launch::userSession(tmp.path);
    if (c.fromMenu)
        env[DESKTOP_LAUNCH_VARIABLE] = "menu";
    std::string command = "exec \"$0\"";
    for (size_t i = 0; i < c.args.size(); ++i)
        command += " \"$" + std::to_string(i + 1) + "\"";
    command += " >" + (out.path / "stdout").string();
    std::vector<std::string> argv{"/bin/sh", "-c", command, JOTTA_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());

    Child child;
    ASSERT_TRUE(child.start(argv, tmp.path / "cwd", env));
    EXPECT_EQ(child.waitExit(), 0);
    EXPECT_EQ(child.standardError(), "");
    std::ifstream in(out.path / "stdout");
    std::string printed((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(printed.rfind(c.starts, 0), 0u) << printed;
    EXPECT_EQ(filesBelow(tmp.path), (std::vector<std::string>{"cwd", "home"}));
}

INSTANTIATE_TEST_SUITE_P(Starts, AnswersOnly, ::testing::ValuesIn(answerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A relative XDG_DATA_HOME is no data folder: a start from the menu keeps its
// notes in ~/.local/share/jotta, and the autostart entry looks for them there
// only, not below the current folder.
TEST(RelativeDataHome, IsIgnored)
{
    TempDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    std::map<std::string, std::string> env = launch::userSession(tmp.path);
    env["XDG_DATA_HOME"] = "data";
    env["QT_QPA_PLATFORM"] = "offscreen";
    namespace fs = std::filesystem;
    fs::path home = tmp.path / "home/.local/share/jotta";
    fs::path relative = tmp.path / "cwd/data/jotta";
    // Notes where the relative value would point: the autostart entry must
    // not bring them back.
    fs::create_directories(relative);
    std::string notes = "Jotta notes file\r\n\x1A\x02";
    notes += std::string(40, 'x');
    std::ofstream(relative / "jotta.nld", std::ios::binary) << notes;
    fs::path data(JOTTA_DATA_DIR);

    Child autostart;
    ASSERT_TRUE(autostart.start(launch::execOf(data / "io.github.jotta.Jotta.autostart.desktop"),
                                tmp.path / "cwd", env));
    EXPECT_EQ(autostart.waitExit(), 0) << "the autostart entry started on the relative folder's notes";

    Child menu;
    ASSERT_TRUE(menu.start(launch::execOf(data / "io.github.jotta.Jotta.desktop"), tmp.path / "cwd", env));
    // The settings file appears as the program starts in its data folder.
    for (int i = 0; i < 400 && !fs::exists(home / "jotta.ini"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(home / "jotta.ini")) << "the menu start did not use ~/.local/share/jotta";
    kill(menu.pid, SIGTERM);
    EXPECT_EQ(menu.waitExit(), 0);
    EXPECT_TRUE(fs::exists(home / "jotta.nld"));
    EXPECT_EQ(filesBelow(tmp.path / "cwd"), (std::vector<std::string>{"data", "data/jotta", "data/jotta/jotta.nld"}));
}

}  // namespace
