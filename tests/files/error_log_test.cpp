#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/support/programs.h"

namespace {

// The header stamps the build: "Oct 10 2005" and "12:54:37" as the compiler gives them.
const std::regex kHeader(
    "-{19} Compilation data: [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} time: "
    "[0-9]{2}:[0-9]{2}:[0-9]{2} -{19}\n");

// Each test copies log_writer into a folder of its own, so that folder holds its "gerr.log".
class ErrorLog : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        std::filesystem::copy_file(LOG_WRITER_PATH, writer);
    }

    // A run that hangs is ended after 20 seconds instead of holding the test up.
    ProgramRun runWriter(const std::vector<std::string>& arguments) {
        return runProgram(writer, arguments, "", 20);
    }

    // The log's text after its header line, which must be the first line.
    std::string bodyAfterHeader() {
        std::string text = readHostFile(logPath);
        std::size_t lineEnd = text.find('\n');
        if (lineEnd == std::string::npos) return "no header in: " + text;
        std::string header = text.substr(0, lineEnd + 1);
        if (!std::regex_match(header, kHeader)) return "bad header: " + header;
        return text.substr(lineEnd + 1);
    }

    ScratchFolder folder{std::filesystem::temp_directory_path().string(), "pocketlaunch_log_"};
    std::string writer = folder.path() + "/log_writer";
    std::string logPath = folder.path() + "/gerr.log";
};

}  // namespace

TEST_F(ErrorLog, HeaderThenMessagesRunningOnAsWritten) {
    ProgramRun run = runWriter({"messages"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "7\n9\n5\n");
    EXPECT_EQ(bodyAfterHeader(), "first 1, second\nthird");
}

TEST_F(ErrorLog, EachRunThatLogsReplacesThePreviousLog) {
    writeHostFile(logPath, "an older run\n");
    runWriter({"silent"});
    EXPECT_EQ(readHostFile(logPath), "an older run\n");

    runWriter({"messages"});
    runWriter({"messages"});
    EXPECT_EQ(bodyAfterHeader(), "first 1, second\nthird");
}

TEST_F(ErrorLog, LongMessageIsCutToTheBuffer) {
    ProgramRun run = runWriter({"long"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "4095\n");
    EXPECT_EQ(bodyAfterHeader(), std::string(4095, 'x'));
}

TEST_F(ErrorLog, UnwritableLogGivesZeroAndIsRetriedOnTheNextMessage) {
    // A folder in the log's place stops even root from creating it.
    std::string blocker = logPath;
    ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
    ProgramRun run = runWriter({"retry", blocker});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "0\n0\n5\n");
    EXPECT_EQ(bodyAfterHeader(), "kept\n");
}

TEST_F(ErrorLog, AFifoInTheLogsPlaceIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo(logPath.c_str(), 0600), 0);
    ProgramRun run = runWriter({"messages"});
    ASSERT_TRUE(run.exitCode.has_value());
    EXPECT_LT(*run.exitCode, 128);
    EXPECT_EQ(run.output, "0\n0\n0\n");
}

TEST_F(ErrorLog, MessageSurvivesAKillRightAfterIt) {
    ProgramRun run = runWriter({"killed"});
    EXPECT_EQ(run.exitCode, 128 + SIGKILL);
    EXPECT_EQ(run.output, "16\n");
    EXPECT_EQ(bodyAfterHeader(), "before the kill\n");
}
