/*
 * Tests the file helpers against real files, each test in its own scratch folder beside the test
 * program. Names given to the helpers are relative to the program folder (built from the folder's
 * name), while the host side checks results through the folder's full path. The tests cover which
 * names resolve where, which file kinds are refused, how the open modes, sizes and positions
 * behave, and how the whole-file read and write report empty, missing, huge and failing files.
 */
#include "support/files/file_access.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/host_files.h"

namespace {

bool hostFileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

// No mode opens name, and neither whole-file call reaches it.
void expectNothingOpens(const std::string& name) {
    for (int mode : {kOpenRead, kOpenWrite, kOpenReadWrite}) {
        EXPECT_EQ(openFile(name.c_str(), mode), nullptr) << name << " " << mode;
    }
    unsigned char* buffer = nullptr;
    EXPECT_EQ(readWholeFile(name.c_str(), &buffer), 0) << name;
    EXPECT_EQ(writeWholeFile(name.c_str(), "x", 1), 0) << name;
}

// Each test works in its own folder beside the test program (its program folder).
class FileAccess : public ::testing::Test {
  protected:
    // scratch is declared first, so it is built before relative and folder, which both read it;
    // reordering these members would leave them reading an unbuilt folder.
    ScratchFolder scratch{executableFolder(), "file_access_"};
    const std::string relative = scratch.name();
    const std::string& folder = scratch.path();
};

}  // namespace

// A null name and an empty name are both refused rather than opened.
TEST_F(FileAccess, EmptyOrMissingNamesOpenNothing) {
    EXPECT_EQ(openFile(nullptr, kOpenRead), nullptr);
    EXPECT_EQ(openFile("", kOpenWrite), nullptr);
}

TEST_F(FileAccess, RelativeNamesLieInTheProgramFolder) {
    // The name carries no leading slash; the written bytes appearing under folder show it was
    // resolved against the program folder.
    std::string name = relative + "/a.tga";
    std::FILE* file = openFile(name.c_str(), kOpenWrite);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(writeToFile(file, "xy", 2), 2);
    EXPECT_EQ(closeFile(file), 1);
    EXPECT_EQ(readHostFile(folder + "/a.tga"), "xy");
}

TEST_F(FileAccess, ALeadingSlashIsStillRelative) {
    writeHostFile(folder + "/b.dat", "b");
    // The file exists only inside the program folder, so a successful read proves the leading
    // slash did not make the name absolute.
    std::string name = "/" + relative + "/b.dat";
    std::FILE* file = openFile(name.c_str(), kOpenRead);
    ASSERT_NE(file, nullptr);
    closeFile(file);
}

TEST_F(FileAccess, ABackslashNameIsAbsolute) {
    // The file appears at the host path named, so the backslash form is taken as absolute rather
    // than resolved in the program folder.
    std::string name = ceForm(folder + "/c.dat");
    std::FILE* file = openFile(name.c_str(), kOpenWrite);
    ASSERT_NE(file, nullptr);
    closeFile(file);
    EXPECT_TRUE(hostFileExists(folder + "/c.dat"));
}

#ifdef _WIN32
// A folder, and a device name, which Windows finds in every folder.
TEST_F(FileAccess, OnlyRegularFilesOpen) {
    ASSERT_TRUE(std::filesystem::create_directory(folder + "/folder"));
    for (const char* other : {"folder", "NUL"}) expectNothingOpens(relative + "/" + other);
}
#else
TEST_F(FileAccess, OnlyRegularFilesOpenAndNothingBlocks) {
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder + "/folder").c_str(), 0700), 0);
    writeHostFile(folder + "/regular", "data");
    ASSERT_EQ(symlink("regular", (folder + "/link").c_str()), 0);
    for (const char* other : {"fifo", "folder"}) expectNothingOpens(relative + "/" + other);
    // A link made inside the program folder to a regular file is followed.
    std::string link = relative + "/link";
    // Opening the link for writing empties the file it points to: regular, which held "data",
    // reads back as "".
    std::FILE* file = openFile(link.c_str(), kOpenWrite);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(closeFile(file), 1);
    EXPECT_EQ(readHostFile(folder + "/regular"), "");
}

#endif  // _WIN32

TEST_F(FileAccess, OverlongRelativeNamesAreRefusedNotCut) {
    // A 300-character last part must fail outright; a shortened name would reach some other file.
    std::string name = relative + "/" + std::string(300, 'n');
    EXPECT_EQ(openFile(name.c_str(), kOpenWrite), nullptr);
}

TEST_F(FileAccess, OtherModesReadAndWriteAnExistingFile) {
    std::string name = relative + "/rw.dat";
    // For modes 0 and 3 the first open fails on a missing file, then on "abc" a read gives 'a' and
    // a write at offset 1 turns it into "aZc".
    for (int mode : {0, 3}) {
        EXPECT_EQ(openFile(name.c_str(), mode), nullptr) << "r+b does not create, mode " << mode;
        writeHostFile(folder + "/rw.dat", "abc");
        std::FILE* file = openFile(name.c_str(), mode);
        ASSERT_NE(file, nullptr);
        char byte = 0;
        EXPECT_EQ(readFromFile(file, &byte, 1), 1);
        EXPECT_EQ(byte, 'a');
        seekFile(file, 1);
        EXPECT_EQ(writeToFile(file, "Z", 1), 1);
        closeFile(file);
        EXPECT_EQ(readHostFile(folder + "/rw.dat"), "aZc");
        // Removing the file makes the next mode's first open meet a missing file again.
        std::remove((folder + "/rw.dat").c_str());
    }
}

TEST_F(FileAccess, FileSizeKeepsThePosition) {
    writeHostFile(folder + "/s.dat", "0123456789");
    std::FILE* file = openFile((relative + "/s.dat").c_str(), kOpenRead);
    ASSERT_NE(file, nullptr);
    // Seeking to 3 before asking the size, then reading '3', shows fileSize left the position
    // where it was.
    seekFile(file, 3);
    EXPECT_EQ(fileSize(file), 10);
    char byte = 0;
    readFromFile(file, &byte, 1);
    EXPECT_EQ(byte, '3');
    closeFile(file);
}

TEST_F(FileAccess, FilesPastTwoAndFourGibibytesAreNeverTakenForSmallOnes) {
    // Sizes of 2 GiB + 5 and 4 GiB + 5 bytes: where long is 32 bits, both exceed LONG_MAX
    // (2147483647) and must give 0, never a wrapped small size.
    for (std::uintmax_t size : {(std::uintmax_t{2} << 30) + 5, (std::uintmax_t{4} << 30) + 5}) {
        const std::string file = relative + "/huge.dat";
        writeHostFile(folder + "/huge.dat", "");
        std::filesystem::resize_file(folder + "/huge.dat", size);  // sparse
        std::FILE* stream = openFile(file.c_str(), kOpenRead);
        ASSERT_NE(stream, nullptr);
        // Exact where long holds it, else none.
        EXPECT_EQ(static_cast<std::uintmax_t>(fileSize(stream)),
                  size > static_cast<std::uintmax_t>(LONG_MAX) ? 0 : size);
        closeFile(stream);
        unsigned char* buffer = nullptr;
        // The whole-file read refuses both sizes, returning 0 and leaving the buffer null.
        EXPECT_EQ(readWholeFile(file.c_str(), &buffer), 0) << size;
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST_F(FileAccess, NullHandlesAndZeroCountsDoNothing) {
    char buffer[4];
    // A null handle gives 0 or does nothing; below, a zero count or a null buffer on an open file
    // gives 0 too.
    EXPECT_EQ(closeFile(nullptr), 0);
    EXPECT_EQ(fileSize(nullptr), 0);
    seekFile(nullptr, 5);
    EXPECT_EQ(readFromFile(nullptr, buffer, 4), 0);
    EXPECT_EQ(writeToFile(nullptr, buffer, 4), 0);
    std::FILE* file = openFile((relative + "/z.dat").c_str(), kOpenWrite);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(writeToFile(file, buffer, 0), 0);
    EXPECT_EQ(writeToFile(file, nullptr, 4), 0);
    EXPECT_EQ(readFromFile(file, nullptr, 4), 0);
    closeFile(file);
}

TEST_F(FileAccess, ReadWholeFileHandsOutAnExactBuffer) {
    writeHostFile(folder + "/w.dat", "whole");
    unsigned char* buffer = nullptr;
    // The buffer holds exactly the 5 bytes and belongs to the caller, who frees it with std::free.
    ASSERT_EQ(readWholeFile((relative + "/w.dat").c_str(), &buffer), 5);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::memcmp(buffer, "whole", 5), 0);
    std::free(buffer);
}

TEST_F(FileAccess, ReadWholeFileOfMissingOrEmptyLeavesThePointer) {
    writeHostFile(folder + "/empty.dat", "");
    // The pointer is aimed at a marker, so any write to it by the read of an empty or missing file
    // would show.
    unsigned char marker = 0;
    unsigned char* buffer = &marker;
    EXPECT_EQ(readWholeFile((relative + "/empty.dat").c_str(), &buffer), 0);
    EXPECT_EQ(buffer, &marker);
    EXPECT_EQ(readWholeFile((relative + "/missing.dat").c_str(), &buffer), 0);
    EXPECT_EQ(buffer, &marker);
}

TEST_F(FileAccess, WriteWholeFileWritesAndEmpties) {
    std::string name = relative + "/out.dat";
    EXPECT_EQ(writeWholeFile(name.c_str(), "12345", 5), 5);
    EXPECT_EQ(readHostFile(folder + "/out.dat"), "12345");
    // Writing nothing returns 0 yet still creates the file and leaves it empty; 0 is not a failure
    // here.
    EXPECT_EQ(writeWholeFile(name.c_str(), nullptr, 0), 0);
    EXPECT_TRUE(hostFileExists(folder + "/out.dat"));
    EXPECT_EQ(readHostFile(folder + "/out.dat"), "");
}

TEST_F(FileAccess, WriteWholeFileReportsDataThatNeverReachedTheDisk) {
    // /dev/full accepts the open and the buffered write, then fails the flush.
    EXPECT_EQ(writeWholeFile("\\dev\\full", "data", 4), 0);
}

TEST_F(FileAccess, WriteWholeFileIntoAMissingFolderGivesZero) {
    // Missing parent folders are not created, so the write gives 0.
    EXPECT_EQ(writeWholeFile((relative + "/no/such/dir.dat").c_str(), "x", 1), 0);
}
