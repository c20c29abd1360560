// A user of the installed library: every public header, one call into each library, and a
// file of the game's own (own_names.cpp) with names that the library has too.
#include "platform/windows_ce.h"
#include "pocketlaunch/version.h"
#include "support/files/error_box.h"
#include "support/files/error_log.h"
#include "support/files/file_access.h"
#include "support/files/pack_directory.h"
#include "support/files/paths.h"
#include "support/files/text.h"
#include "support/image/image.h"
#include "support/image/jpeg_image.h"
#include "support/image/picture_bitmap.h"
#include "support/image/pixel_transfer.h"
#include "support/image/tga_image.h"
#include "support/settings/settings_cache.h"
#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"

#include <cstdio>
#include <cstring>

// The library's own headers and the source tree stay out of a user's include path.
// clang-format off
#if __has_include("support/image/jpeg_glue.h") ||            \
    __has_include("support/image/tga_decode.h") ||           \
    __has_include("support/image/pixel_transfer/simd.h") ||  \
    __has_include("platform/files.h") ||                     \
    __has_include("platform/crash_guard.h") ||               \
    __has_include("launcher/win_main.h")
// clang-format on
#error "an internal header of pocketlaunch is visible"
#endif

#if POCKETLAUNCH_VERSION_NUMBER < 10000
#error "pocketlaunch/version.h gives no version"
#endif

// In own_names.cpp: true when the game's own fileSize and Image and the library's both answer.
bool ownNamesWork();

int main() {
    WCHAR wide[8];
    char narrow[8];
    widenText("game", wide);
    narrowText(wide, narrow);

    Image* tga = createImageForFile("title.TGA");
    Image* jpeg = createImageForFile("title.jpg");
    const bool ok = std::strcmp(narrow, "game") == 0 && compareNamesNoCase("Video", "VIDEO") == 0 &&
                    dynamic_cast<TgaImage*>(tga) != nullptr &&
                    dynamic_cast<JpegImage*>(jpeg) != nullptr && ownNamesWork();
    delete tga;
    delete jpeg;

    std::printf("pocketlaunch %s: %s\n", POCKETLAUNCH_VERSION, ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
