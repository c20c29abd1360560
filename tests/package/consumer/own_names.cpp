// A game's file with names of its own that our library has too: a global fileSize(FILE*) and a
// class Image. With POCKETLAUNCH_NO_GLOBAL_NAMES our headers leave global scope to the game, so
// it compiles; our names live in namespace pocketlaunch, so it links beside them.
#define POCKETLAUNCH_NO_GLOBAL_NAMES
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

bool ownNamesWork();

long fileSize(std::FILE* file) {
    return file == nullptr ? -1 : 7;
}

class Image {
  public:
    virtual ~Image() = default;
    virtual int width() const { return 3; }
};

bool ownNamesWork() {
    Image* own = new Image;
    pocketlaunch::Image* ours = pocketlaunch::createImageForFile("title.tga");
    const bool ok = fileSize(nullptr) == -1 && pocketlaunch::fileSize(nullptr) == 0 &&
                    own->width() == 3 && dynamic_cast<pocketlaunch::TgaImage*>(ours) != nullptr;
    delete own;
    delete ours;
    return ok;
}
