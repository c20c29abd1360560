/*
 * Finds the program's own folder from the module file name and splits narrow paths into their
 * folder, name and base-name parts. The narrow programFolder narrows the whole module name into
 * the caller's buffer and trims it there with directoryPart. programFolderW and programFolderPathW
 * cut the wide name inside one file-level buffer, so a call to either rewrites the folder text the
 * other returned. resolveInProgramFolder builds on programFolder in a third static buffer.
 */
#include "support/files/paths.h"

#include <cstring>

#include "platform/path_text.h"
#include "support/files/ascii_case.h"

namespace pocketlaunch {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The last backslash or slash of path, or nullptr.
const char* lastSeparator(const char* path) {
    const char* found = nullptr;
    for (const char* p = path; *p != 0; ++p) {
        if (isSeparator(*p)) found = p;
    }
    return found;
}

// The name part of path; none reads as an empty name.
const char* nameStart(const char* path) {
    if (path == nullptr) return "";
    const char* separator = lastSeparator(path);
    return separator != nullptr ? separator + 1 : path;
}

// Reads the module name whole; false when it does not fit the buffer.
bool moduleFileName(WCHAR (&name)[kPathCapacity]) {
    DWORD length = GetModuleFileNameW(nullptr, name, kPathCapacity);
    // GetModuleFileNameW returns the full capacity when it had to cut the name, so a result of 260
    // means the name is incomplete; it is emptied rather than used cut.
    if (length >= static_cast<DWORD>(kPathCapacity)) {
        name[0] = 0;
        return false;
    }
    return true;
}

std::size_t wideLength(const WCHAR* text) {
    std::size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

WCHAR folderBuffer[kPathCapacity];
WCHAR folderPathBuffer[kWidePathCapacity];
char resolvedPathBuffer[kPathCapacity];

// The module name cut at its last backslash, in folderBuffer. False when there is no module
// name; an empty folder is otherwise the root folder.
bool readProgramFolderW() {
    // An empty name counts as unknown, like one that did not fit.
    if (!moduleFileName(folderBuffer) || folderBuffer[0] == 0) return false;
    WCHAR* cut = nullptr;
    for (WCHAR* p = folderBuffer; *p != 0; ++p) {
        if (*p == '\\') cut = p;
    }
    // With no backslash the whole module name stays in folderBuffer; for "\\prog.exe" the cut at
    // index 0 leaves the empty root folder.
    if (cut != nullptr) *cut = 0;
    return true;
}

}  // namespace

char* programFolder(int capacity, char* destination) {
    WCHAR name[kPathCapacity];
    // The whole module name is narrowed into destination itself, so destination needs room for all
    // of it and not just the folder part.
    if (destination == nullptr || capacity <= 0 || !moduleFileName(name) ||
        !pocketlaunch::detail::narrowPath(name, destination, static_cast<std::size_t>(capacity)))
        return nullptr;
    // directoryPart trims in place, for example "\\Windows\\app.exe" to "\\Windows".
    return directoryPart(destination, destination);
}

WCHAR* programFolderW() {
    // The success flag is dropped; a name that did not fit has already been emptied by
    // moduleFileName.
    readProgramFolderW();
    return folderBuffer;
}

WCHAR* programFolderPathW(const char* fileName) {
    if (fileName == nullptr) {
        folderPathBuffer[0] = 0;
        return folderPathBuffer;
    }
    bool known = readProgramFolderW();
    std::size_t folderLength = wideLength(folderBuffer);
    folderPathBuffer[0] = 0;
    // The folder plus its backslash must leave at least one wide slot: a 254-character folder
    // gives 255 < 256 and leaves exactly one slot, enough only for an empty name's terminator.
    if (!known || fileName == nullptr || folderLength + 1 >= kWidePathCapacity)
        return folderPathBuffer;
    // The folder is copied without its terminator; the backslash and the widened name follow
    // straight after it.
    std::memcpy(folderPathBuffer, folderBuffer, folderLength * sizeof(WCHAR));
    folderPathBuffer[folderLength] = '\\';
    // A name that does not fit, or has no wide form, leaves the whole path empty.
    if (!pocketlaunch::detail::widenPath(fileName, folderPathBuffer + folderLength + 1,
                                         kWidePathCapacity - folderLength - 1)) {
        folderPathBuffer[0] = 0;
    }
    return folderPathBuffer;
}

char* directoryPart(const char* path, char* destination) {
    if (path == nullptr || path[0] == 0 || destination == nullptr) return nullptr;
    std::size_t length = std::strlen(path);
    // A trailing separator is refused, so "a/b/" gives nullptr rather than "a/b".
    if (isSeparator(path[length - 1])) return nullptr;
    const char* separator = lastSeparator(path);
    // keep counts the bytes before the last separator: 0 for "/x" and for a path with no
    // separator, giving an empty text.
    std::size_t keep = separator != nullptr ? static_cast<std::size_t>(separator - path) : 0;
    // memmove, because destination may be path itself.
    std::memmove(destination, path, keep);
    destination[keep] = 0;
    return destination;
}

void fileNamePart(const char* path, char* destination) {
    if (destination == nullptr) return;
    const char* name = nameStart(path);
    // The length plus one copies the terminator too; a nullptr path reads as "" and leaves
    // destination empty.
    std::memmove(destination, name, std::strlen(name) + 1);
}

// Unlike directoryPart this accepts a trailing separator: "a/b/" gives "a/b".
void folderPart(const char* path, char* destination) {
    if (destination == nullptr) return;
    const char* separator = path != nullptr ? lastSeparator(path) : nullptr;
    if (separator == nullptr) {
        destination[0] = 0;
        return;
    }
    std::size_t keep = static_cast<std::size_t>(separator - path);
    std::memmove(destination, path, keep);
    destination[keep] = 0;
}

void baseNamePart(const char* path, char* destination) {
    if (destination == nullptr) return;
    fileNamePart(path, destination);
    char* dot = std::strrchr(destination, '.');
    // A name with no dot stays whole.
    if (dot == nullptr) return;
    // The cut walks back over the digits before the last dot: "track07.wav" gives "track", and
    // "v2.0.1" gives "v2".
    char* end = dot;
    while (end > destination && isDigit(end[-1])) --end;
    *end = 0;
}

int namesMatchIgnoringDigits(const char* a, const char* b) {
    constexpr std::size_t kNameCapacity = 1024;
    const char* nameA = nameStart(a);
    const char* nameB = nameStart(b);
    std::size_t length = std::strlen(nameA);
    // Names of different length never match, and so "shot1.tga" and "shot01.tga" give 0;
    // "shot01.TGA" and "SHOT99.tga" give 1.
    if (length != std::strlen(nameB) || length >= kNameCapacity) return 0;
    for (std::size_t i = length; i-- > 0;) {
        char x = pocketlaunch::detail::lowerAscii(nameA[i]);
        char y = pocketlaunch::detail::lowerAscii(nameB[i]);
        if (x != y && !(isDigit(x) && isDigit(y))) return 0;
    }
    return 1;
}

char* resolveInProgramFolder(const char* name) {
    // programFolder writes the folder straight into resolvedPathBuffer.
    if (name == nullptr || programFolder(kPathCapacity, resolvedPathBuffer) == nullptr)
        return nullptr;
    std::size_t folderLength = std::strlen(resolvedPathBuffer);
    std::size_t nameLength = std::strlen(name);
    // The >= keeps a byte for the terminator: folder, '/', name and terminator must total at most
    // 260 bytes.
    if (folderLength + 1 + nameLength >= sizeof resolvedPathBuffer) return nullptr;
    // A slash joins them; the narrow path functions above treat it the same as a backslash.
    resolvedPathBuffer[folderLength] = '/';
    std::memcpy(resolvedPathBuffer + folderLength + 1, name, nameLength + 1);
    return resolvedPathBuffer;
}

}  // namespace pocketlaunch
