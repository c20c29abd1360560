/*
 * Tests the path helpers on fixed strings: splitting a path into folder, file and base name with
 * either separator, comparing name parts, and building paths in the program folder. The program
 * folder's narrow and wide forms must both equal the executable's folder in backslash form.
 * Refusals are checked too: null, empty or oversized input gives a null result, an empty string or
 * an untouched destination, depending on the helper.
 */
#include "support/files/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files/text.h"
#include "tests/support/host_files.h"

namespace {

struct PathCase {
    const char* path;
    const char* expected;  // nullptr: the operation gives none
};

// Wide results are compared as narrow strings converted by narrowText.
std::string narrowed(const WCHAR* wide) {
    char buffer[512];
    narrowText(wide, buffer);
    return buffer;
}

}  // namespace

TEST(DirectoryPart, FollowsTheSeparatorRules) {
    const PathCase cases[] = {{"a\\b/c.txt", "a\\b"}, {"c.txt", ""}, {"\\c.txt", ""},
                              {"a/b/", nullptr},      {"", nullptr}, {nullptr, nullptr}};
    for (const PathCase& c : cases) {
        char destination[64] = "untouched";
        char* result = directoryPart(c.path, destination);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, nullptr) << (c.path ? c.path : "(null)");
            EXPECT_STREQ(destination, "untouched");
        } else {
            EXPECT_EQ(result, destination) << c.path;
            EXPECT_STREQ(destination, c.expected) << c.path;
        }
    }
}

TEST(DirectoryPart, WorksInPlace) {
    char path[] = "maps/level1/x.tga";
    EXPECT_STREQ(directoryPart(path, path), "maps/level1");
}

// folderPart, unlike directoryPart, gives a/b for a/b/. baseNamePart drops the folder, the last
// extension and, when an extension was there, the trailing digits, as level12.tga, 12.tga and
// abc12 show.
TEST(NameParts, FileFolderAndBaseNames) {
    struct {
        void (*operation)(const char*, char*);
        const char* path;
        const char* expected;
    } const cases[] = {
        {fileNamePart, "a/b\\c.txt", "c.txt"},
        {fileNamePart, "c.txt", "c.txt"},
        {fileNamePart, "", ""},
        {fileNamePart, nullptr, ""},
        {folderPart, "a\\b\\c.txt", "a\\b"},
        {folderPart, "c.txt", ""},
        {folderPart, "a/b/", "a/b"},
        {folderPart, nullptr, ""},
        {baseNamePart, "maps\\level12.tga", "level"},
        {baseNamePart, "12.tga", ""},
        {baseNamePart, "abc12", "abc12"},
        {baseNamePart, "x.tar.gz", "x.tar"},
        {baseNamePart, "", ""},
    };
    for (const auto& c : cases) {
        char destination[64] = "junk";
        c.operation(c.path, destination);
        EXPECT_STREQ(destination, c.expected) << (c.path ? c.path : "(null)");
    }
}

TEST(NamesMatchIgnoringDigits, ComparesNamePartsCaseAndDigitBlind) {
    // A digit matches any digit in the same place, so Level01 and level99 match. a1 and a12 differ
    // in length, and in ab1 against a11 the letter b meets a digit.
    EXPECT_EQ(namesMatchIgnoringDigits("a\\Level01.TGA", "b/level99.tga"), 1);
    EXPECT_EQ(namesMatchIgnoringDigits("a1.tga", "a12.tga"), 0);
    EXPECT_EQ(namesMatchIgnoringDigits("ab1", "a11"), 0);
    EXPECT_EQ(namesMatchIgnoringDigits("x/same", "y\\same"), 1);
    // A none path has an empty name part, as fileNamePart gives it.
    EXPECT_EQ(namesMatchIgnoringDigits(nullptr, "dir/"), 1);
    EXPECT_EQ(namesMatchIgnoringDigits("a", nullptr), 0);
}

// A 1024-character name part is refused while 1023 characters are compared, so the buffers hold
// 1023 characters plus a terminator.
TEST(NamesMatchIgnoringDigits, RefusesNamePartsTooLongForItsBuffers) {
    std::string longName(1024, 'a');
    EXPECT_EQ(namesMatchIgnoringDigits(longName.c_str(), longName.c_str()), 0);
    std::string fits(1023, 'a');
    EXPECT_EQ(namesMatchIgnoringDigits(fits.c_str(), fits.c_str()), 1);
}

TEST(ProgramFolder, IsTheExecutablesFolderInBothForms) {
    char narrow[kPathCapacity];
    ASSERT_EQ(programFolder(kPathCapacity, narrow), narrow);
    EXPECT_EQ(std::string(narrow), backslashForm(executableFolder()));
    EXPECT_EQ(narrowed(programFolderW()), backslashForm(executableFolder()));
}

TEST(ProgramFolder, RefusesADestinationTooSmall) {
    char small[4];
    EXPECT_EQ(programFolder(sizeof small, small), nullptr);
}

TEST(ProgramFolderPathW, JoinsWithABackslash) {
    EXPECT_EQ(narrowed(programFolderPathW("install.dat")),
              backslashForm(executableFolder()) + "\\install.dat");
}

// A name of kWidePathCapacity characters cannot fit after the folder, so the wide join gives an
// empty path rather than a cut one.
TEST(ProgramFolderPathW, GivesAnEmptyPathWhenTheJoinDoesNotFit) {
    std::string longName(kWidePathCapacity, 'x');
    EXPECT_EQ(narrowed(programFolderPathW(longName.c_str())), "");
}

// resolveInProgramFolder joins with / where programFolderPathW joins with a backslash, and it
// gives nullptr when the joined path would not fit.
TEST(ResolveInProgramFolder, JoinsWithASlashAndRefusesOverlongNames) {
    EXPECT_EQ(std::string(resolveInProgramFolder("data/a.tga")),
              backslashForm(executableFolder()) + "/data/a.tga");
    std::string longName(kPathCapacity, 'x');
    EXPECT_EQ(resolveInProgramFolder(longName.c_str()), nullptr);
}
