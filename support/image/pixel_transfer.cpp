// The public transfer routines: flattened layouts in, one request out to the transfer engine.
#include "support/image/pixel_transfer.h"

#include "support/image/pixel_transfer_fast.h"
#include "support/image/pixel_transfer_reference.h"

void transferPixels(const TransferRequest& request) {
    const std::optional<TransferWalk> walk = planTransferWalk(request);
    if (walk && !transferFast(request, *walk)) transferGeneral(request);
}

void transferChannel(unsigned char* destination, int destinationBytesPerPixel,
                     int destinationRowStride, int destinationBits, int destinationShift,
                     int destinationWidth, int destinationHeight, const unsigned char* source,
                     int sourceBytesPerPixel, int sourceRowStride, int sourceBits, int sourceShift,
                     int sourceWidth, int sourceHeight) {
    const PixelChannel none{0, 0};
    transferPixels({{destination,
                     destinationBytesPerPixel,
                     destinationRowStride,
                     {clampedChannel(destinationBits, destinationShift), none, none},
                     destinationWidth,
                     destinationHeight},
                    {source,
                     sourceBytesPerPixel,
                     sourceRowStride,
                     {clampedChannel(sourceBits, sourceShift), none, none},
                     sourceWidth,
                     sourceHeight},
                    1,
                    nullptr});
}

void transferRgb(unsigned char* destination, int destinationBytesPerPixel, int destinationRowStride,
                 int destinationBitsA, int destinationShiftA, int destinationBitsB,
                 int destinationShiftB, int destinationBitsC, int destinationShiftC,
                 int destinationWidth, int destinationHeight, const unsigned char* source,
                 int sourceBytesPerPixel, int sourceRowStride, int sourceBitsA, int sourceShiftA,
                 int sourceBitsB, int sourceShiftB, int sourceBitsC, int sourceShiftC,
                 int sourceWidth, int sourceHeight) {
    transferPixels(
        {{destination,
          destinationBytesPerPixel,
          destinationRowStride,
          {clampedChannel(destinationBitsA, destinationShiftA),
           clampedChannel(destinationBitsB, destinationShiftB),
           clampedChannel(destinationBitsC, destinationShiftC)},
          destinationWidth,
          destinationHeight},
         {source,
          sourceBytesPerPixel,
          sourceRowStride,
          {clampedChannel(sourceBitsA, sourceShiftA), clampedChannel(sourceBitsB, sourceShiftB),
           clampedChannel(sourceBitsC, sourceShiftC)},
          sourceWidth,
          sourceHeight},
         3,
         nullptr});
}

void transferPaletted(unsigned char* destination, int destinationBytesPerPixel,
                      int destinationRowStride, int destinationBitsA, int destinationShiftA,
                      int destinationBitsB, int destinationShiftB, int destinationBitsC,
                      int destinationShiftC, int destinationWidth, int destinationHeight,
                      const unsigned char* sourceIndices, const unsigned char* palette,
                      int sourceRowStride, int sourceWidth, int sourceHeight) {
    const PixelChannel entryByte{8, 0};
    transferPixels({{destination,
                     destinationBytesPerPixel,
                     destinationRowStride,
                     {clampedChannel(destinationBitsA, destinationShiftA),
                      clampedChannel(destinationBitsB, destinationShiftB),
                      clampedChannel(destinationBitsC, destinationShiftC)},
                     destinationWidth,
                     destinationHeight},
                    {sourceIndices,
                     1,
                     sourceRowStride,
                     {entryByte, entryByte, entryByte},
                     sourceWidth,
                     sourceHeight},
                    3,
                    palette});
}
