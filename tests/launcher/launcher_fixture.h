// The fixture of the launcher's tests: the real launcher copied into a fresh program folder, run
// in a private session, with what it writes to standard error kept in a file. What it and its
// game leave running is ended with the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/host_files.h"
#include "tests/support/programs.h"

class LauncherFixture : public ::testing::Test {
  protected:
    LauncherFixture() {
        becomeSubreaper();
        installProgram(POCKETLAUNCH_LAUNCHER, folder_.path(), "launcher");
    }

    ~LauncherFixture() override {
        for (pid_t pid : childProcesses()) killChild(pid);
    }

    StartedProgram startLauncher(const std::vector<std::string>& arguments = {}) {
        return startProgram((folder_ / "launcher").string(), arguments, Streams::Inherited,
                            errorFile().string());
    }

    std::string errors() const { return readHostFile(errorFile()); }
    std::filesystem::path errorFile() const { return logs_ / "stderr.txt"; }

    IsolatedSession session_;
    ScratchFolder folder_;
    ScratchFolder logs_;
};
