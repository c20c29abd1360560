#include "launcher/game_arguments.h"

#include "platform/path_text.h"
#include "support/files/paths.h"
#include "support/settings/settings_reader.h"
#include "support/settings/settings_store.h"

namespace pocketlaunch::detail {

namespace {

// Room left beside the longest quoted path, the blank and the terminator.
constexpr int kLongestArguments = kCommandLineCapacity - (kWidePathCapacity - 1 + 2) - 1 - 1;

// The value of [launcher] arguments, or the build's text when the file, section or key is
// missing. The whole line is measured first, so that a long one is refused rather than cut.
std::string argumentsText(const char* builtText, std::string& whyNot) {
    const SettingsSlot* slot = findOrLoadSettingsFile(kLauncherSettingsFile);
    int body = findSectionBody(slot, "launcher");
    int start = body < 0 ? -1 : findKeyValue(slot, body, "arguments");
    if (start < 0) return builtText;
    int end = settingsLineEnd(slot->text, slot->size, start);
    if (end - start > kLongestArguments) {
        whyNot = std::string(kLauncherSettingsFile) + ": the arguments are longer than " +
                 std::to_string(kLongestArguments) + " characters";
        return {};
    }
    std::string text(static_cast<std::size_t>(end - start), '\0');
    copyValueLine(slot, &start, text.data(), static_cast<int>(text.size()) + 1);
    return text;
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

}  // namespace

std::vector<WCHAR> readGameArguments(const char* builtText, std::string& whyNot) {
    std::string text = argumentsText(builtText, whyNot);
    if (!whyNot.empty()) return {};
    for (unsigned char c : text) {
        if (isControl(c)) {
            whyNot =
                std::string(kLauncherSettingsFile) + ": the arguments hold a control character";
            return {};
        }
    }
    // No wide text is longer than its UTF-8 form.
    std::vector<WCHAR> arguments(text.size() + 1);
    if (!widenPath(text.c_str(), arguments.data(), arguments.size())) {
        whyNot = std::string(kLauncherSettingsFile) + ": the arguments are not UTF-8";
        return {};
    }
    return arguments;
}

}  // namespace pocketlaunch::detail
