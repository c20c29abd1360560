// Run from a program folder of any name, with "picture.jpg" beside it: the program folder in both
// forms, and settings, the error log, a pack archive and pictures there, each by a name relative
// to the program folder. Prints what failed; the exit code counts the failures.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/windows_ce.h"
#include "support/files/error_log.h"
#include "support/files/file_access.h"
#include "support/files/pack_directory.h"
#include "support/files/paths.h"
#include "support/image/image.h"
#include "support/image/picture_bitmap.h"
#include "support/image/tga_image.h"
#include "support/settings/settings_cache.h"
#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"

namespace {

int failures = 0;

void check(bool passed, const char* what) {
    if (passed) return;
    std::printf("FAILED: %s\n", what);
    ++failures;
}

// The module's folder as the system names it.
std::wstring moduleFolder() {
    wchar_t name[MAX_PATH];
    std::wstring module(name, GetModuleFileNameW(nullptr, name, MAX_PATH));
    return module.substr(0, module.rfind(L'\\'));
}

std::wstring fromUtf8(const char* text) {
    wchar_t wide[MAX_PATH * 3];
    int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, MAX_PATH * 3);
    return count > 0 ? std::wstring(wide) : L"<not UTF-8>";
}

// The whole file beside the program, read through the system's own UTF-16 name.
std::string hostContent(const wchar_t* file) {
    std::wstring path = moduleFolder() + L"\\" + file;
    std::FILE* in = _wfopen(path.c_str(), L"rb");
    if (in == nullptr) return "<missing>";
    std::string content;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
        content.append(chunk, got);
    }
    std::fclose(in);
    return content;
}

void checkProgramFolder() {
    std::wstring folder = moduleFolder();
    check(programFolderW() == folder, "programFolderW is the module's folder");
    check(programFolderPathW("install.dat") == folder + L"\\install.dat",
          "programFolderPathW joins the folder and the name");
    char narrow[kPathCapacity];
    check(programFolder(kPathCapacity, narrow) == narrow && fromUtf8(narrow) == folder,
          "programFolder is the module's folder in UTF-8");
}

void checkSettings() {
    check(setSetting("probe.ini", "game", "level", "7") > 0, "setSetting writes");
    check(hostContent(L"probe.ini") == "[game]\r\nlevel=7\r\n", "the settings file lies here");
    releaseSettingsCache();
    check(std::string(getSetting("probe.ini", "game", "level")) == "7", "getSetting reads");
}

void checkErrorLog() {
    check(logPrintf("probe %d\n", 42) > 0, "logPrintf writes");
    check(hostContent(L"gerr.log").find("probe 42\n") != std::string::npos, "the log lies here");
}

void checkPack() {
    // Version 1, one record: its size, its name and its data.
    const char archive[] =
        "\x01\x03\x00\x00\x00"
        "a.txt\0"
        "xyz";
    constexpr int kSize = sizeof archive - 1;
    check(writeWholeFile("probe.pak", archive, kSize) == kSize, "the archive is written");
    openPack("probe.pak");
    PackEntry* entry = findPackEntry(packFiles, packFileCount, "a.txt");
    check(entry != nullptr && entry->archive != nullptr, "the archive lists its file");
    closePack("probe.pak");
}

// A picture is shown only once its file is known to load, so that no box waits for a click.
void checkPicture(const char* file) {
    std::unique_ptr<Image> image(createImageForFile(file));
    bool loaded = image != nullptr && image->loadFile(file) == kImageDone;
    check(loaded, file);
    if (!loaded) return;
    HBITMAP bitmap = loadPictureBitmap(nullptr, file);
    check(bitmap != nullptr, "loadPictureBitmap");
    if (bitmap != nullptr) DeleteObject(bitmap);
}

void checkPictures() {
    const unsigned char pixels[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    TgaImage tga;
    check(tga.saveTga("probe.tga", pixels, 24, 2, 2) == kImageDone, "saveTga writes");
    checkPicture("probe.tga");
    checkPicture("picture.jpg");
}

}  // namespace

int main() {
    checkProgramFolder();
    checkSettings();
    checkErrorLog();
    checkPack();
    checkPictures();
    return failures;
}
