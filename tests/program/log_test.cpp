// The debug log: appends between banners with the local time, flushes every
// line, and stays off when its file cannot be opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/log.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/jotta-log-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/debug.log";
    }
    void TearDown() override
    {
        LogClose();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string read()
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir, path;
};

const std::string kDashes(50, '-');
// asctime's form: "Wed Dec 16 10:08:19 2026\n".
const std::string kTime = "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                          "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                          "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n";

TEST_F(LogTest, AppendsBetweenBannersAndKeepsOldContent)
{
    std::ofstream(path, std::ios::binary) << "old content\n";
    LogOpen(path.c_str());
    ASSERT_NE(logFile, nullptr);
    LogPrintf("value %d\n", 42);
    // Every line is in the file at once.
    EXPECT_NE(read().find("value 42\n"), std::string::npos);
    LogClose();
    EXPECT_EQ(logFile, nullptr);
    std::regex whole("old content\n"
                     "\n" + kDashes + "\n Log started " + kTime + kDashes + "\n"
                     "value 42\n" +
                     kDashes + "\n Log ended " + kTime + kDashes + "\n");
    std::string text = read();
    EXPECT_TRUE(std::regex_match(text, whole)) << text;
}

TEST_F(LogTest, FileThatCannotBeOpenedLeavesTheLogOff)
{
    LogOpen(dir.c_str());   // a folder
    EXPECT_EQ(logFile, nullptr);
    LogPrintf("nothing %s\n", "written");
    LogClose();
    EXPECT_EQ(logFile, nullptr);
}

}  // namespace
