#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/windows_ce.h"

// Bitmaps are plain memory: a record with the header, and the pixel rows in pages of their own,
// zeroed by the system. Handles are checked against the live set, so a stray or stale handle is
// refused instead of freed.

namespace {

struct MemoryBitmap {
    BITMAPINFOHEADER header;
    LONG rowStride;
    std::size_t pixelBytes;
    unsigned char* pixels;
};

// Every window draws through the same memory device context; its handle only needs to be
// distinct.
char screenDcTag;
HDC screenDc() {
    return reinterpret_cast<HDC>(&screenDcTag);
}

std::unordered_set<const void*>& liveBitmaps() {
    static std::unordered_set<const void*> bitmaps;
    return bitmaps;
}

MemoryBitmap* findBitmap(HGDIOBJ object) {
    return liveBitmaps().count(object) != 0 ? static_cast<MemoryBitmap*>(object) : nullptr;
}

// A picture fills its rows whole right after they are made, and a fault per page is the dearest
// part of that: large rows ask for huge pages, and all pages are mapped in one call. Both are
// advice; without them the pages come as they are touched.
//
// Programs load pictures of one size again and again (a new screen, a new level), so the pages
// of the last deleted bitmap are kept: clearing them costs far less than faulting in new ones.
struct SparePixels {
    void* pixels = nullptr;
    std::size_t bytes = 0;
};
SparePixels sparePixels;

void* mapPixels(std::size_t bytes) {
    if (sparePixels.pixels != nullptr && sparePixels.bytes == bytes) {
        void* pixels = sparePixels.pixels;
        sparePixels = {};
        return std::memset(pixels, 0, bytes);
    }
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pixels == MAP_FAILED) return nullptr;
    madvise(pixels, bytes, MADV_HUGEPAGE);
    madvise(pixels, bytes, MADV_POPULATE_WRITE);
    return pixels;
}

void releasePixels(void* pixels, std::size_t bytes) {
    if (sparePixels.pixels != nullptr) munmap(sparePixels.pixels, sparePixels.bytes);
    sparePixels = {pixels, bytes};
}

bool supportedDepth(WORD bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

HDC WINAPI GetDC(HWND) {
    return screenDc();
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    return dc == screenDc() ? 1 : 0;
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits,
                                HANDLE section, DWORD) {
    if (bits != nullptr) *bits = nullptr;
    // File-mapping sections do not exist here.
    if (info == nullptr || section != nullptr || usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 ||
        header.biCompression != BI_RGB || !supportedDepth(header.biBitCount) ||
        header.biWidth <= 0 || header.biHeight == 0) {
        return nullptr;
    }
    long long rows =
        header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
    long long rowStride =
        (static_cast<long long>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    // Divided, not multiplied: a row of 2^33 bytes times 2^31 rows passes a long long.
    if (rowStride > 0x7FFFFFFF / rows) return nullptr;
    std::size_t pixelBytes = static_cast<std::size_t>(rowStride * rows);

    void* pixels = mapPixels(pixelBytes);
    if (pixels == nullptr) return nullptr;
    auto* bitmap = static_cast<MemoryBitmap*>(std::calloc(1, sizeof(MemoryBitmap)));
    if (bitmap == nullptr) {
        releasePixels(pixels, pixelBytes);
        return nullptr;
    }
    bitmap->header = header;
    bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
    bitmap->header.biSizeImage = static_cast<DWORD>(pixelBytes);
    bitmap->rowStride = static_cast<LONG>(rowStride);
    bitmap->pixelBytes = pixelBytes;
    bitmap->pixels = static_cast<unsigned char*>(pixels);
    liveBitmaps().insert(bitmap);
    if (bits != nullptr) *bits = bitmap->pixels;
    return reinterpret_cast<HBITMAP>(bitmap);
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    MemoryBitmap* bitmap = findBitmap(object);
    if (bitmap == nullptr) return FALSE;
    liveBitmaps().erase(bitmap);
    releasePixels(bitmap->pixels, bitmap->pixelBytes);
    std::free(bitmap);
    return TRUE;
}

// Fills a BITMAP, or a DIBSECTION when the buffer holds one: the BITMAP's height is the number
// of rows, whichever way they run; the section's header keeps its sign.
int WINAPI GetObject(HGDIOBJ object, int size, void* buffer) {
    MemoryBitmap* bitmap = findBitmap(object);
    if (bitmap == nullptr) return 0;
    if (buffer == nullptr) return sizeof(DIBSECTION);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    DIBSECTION section{};
    BITMAP& description = section.dsBm;
    description.bmType = 0;
    description.bmWidth = bitmap->header.biWidth;
    description.bmHeight =
        bitmap->header.biHeight < 0 ? -bitmap->header.biHeight : bitmap->header.biHeight;
    description.bmWidthBytes = bitmap->rowStride;
    description.bmPlanes = 1;
    description.bmBitsPixel = bitmap->header.biBitCount;
    description.bmBits = bitmap->pixels;
    section.dsBmih = bitmap->header;
    int filled = size >= static_cast<int>(sizeof(DIBSECTION)) ? sizeof(DIBSECTION) : sizeof(BITMAP);
    std::memcpy(buffer, &section, static_cast<std::size_t>(filled));
    return filled;
}
