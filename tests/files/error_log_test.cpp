#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/host_files.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun runProgram(const std::string& program, std::vector<std::string> arguments) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    ProgramRun run;
    if (pipe(pipeEnds) != 0) return run;
    pid_t child = fork();
    if (child == 0) {
        // A run that hangs ends here instead of holding the test up.
        alarm(20);
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char chunk[256];
    for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
        run.output.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    if (child > 0) waitpid(child, &run.status, 0);
    return run;
}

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

    ProgramRun runWriter(std::vector<std::string> arguments) {
        return runProgram(writer, std::move(arguments));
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
    EXPECT_EQ(run.status, 0);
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
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "4095\n");
    EXPECT_EQ(bodyAfterHeader(), std::string(4095, 'x'));
}

TEST_F(ErrorLog, UnwritableLogGivesZeroAndIsRetriedOnTheNextMessage) {
    // A folder in the log's place stops even root from creating it.
    std::string blocker = logPath;
    ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
    ProgramRun run = runWriter({"retry", blocker});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "0\n0\n5\n");
    EXPECT_EQ(bodyAfterHeader(), "kept\n");
}

TEST_F(ErrorLog, AFifoInTheLogsPlaceIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo(logPath.c_str(), 0600), 0);
    ProgramRun run = runWriter({"messages"});
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(run.output, "0\n0\n0\n");
}

TEST_F(ErrorLog, MessageSurvivesAKillRightAfterIt) {
    ProgramRun run = runWriter({"killed"});
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), SIGKILL);
    EXPECT_EQ(run.output, "16\n");
    EXPECT_EQ(bodyAfterHeader(), "before the kill\n");
}
