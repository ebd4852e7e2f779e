// The palette program with a settings file that is no file: a FIFO at its
// place must not hold the palette before its window shows.
#include "desktop_session.h"

#include <sys/stat.h>

namespace {

using namespace session;

class PaletteFile : public DesktopSession {};

TEST_F(PaletteFile, FifoInPlaceOfTheSettingsFileStillShowsTheWindow)
{
    std::string config = dir + "/config";
    std::filesystem::create_directories(config + "/jotta");
    std::string conf = config + "/jotta/palette.conf";
    ASSERT_EQ(mkfifo(conf.c_str(), 0600), 0);

    pid_t palette = start(JOTTA_PALETTE_EXE, {}, [&] { return setenv("XDG_CONFIG_HOME", config.c_str(), 1) == 0; });
    EXPECT_FALSE(findWindow("Jotta Palette").empty()) << "the palette waited on the FIFO";

    struct stat st {};
    ASSERT_EQ(lstat(conf.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    kill(palette, SIGTERM);
    EXPECT_NE(ended(palette), -1) << "the palette did not end on SIGTERM";
}

}  // namespace
