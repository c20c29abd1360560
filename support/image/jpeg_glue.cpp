#include "support/image/jpeg_glue.h"

#include <jerror.h>

namespace {

void doNothing(j_decompress_ptr) {}

// The whole file was in the buffer: nothing more can come, so end the stream as a file that
// was cut off, the way the library's own memory source does.
boolean supplyEndOfImage(j_decompress_ptr info) {
    static const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = endOfImage;
    info->src->bytes_in_buffer = sizeof endOfImage;
    return TRUE;
}

void skipWithinBuffer(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    std::size_t skipped = static_cast<unsigned long>(count) < source->bytes_in_buffer
                              ? static_cast<std::size_t>(count)
                              : source->bytes_in_buffer;
    source->next_input_byte += skipped;
    source->bytes_in_buffer -= skipped;
}

}  // namespace

void jpegErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jumpBuffer, 1);
}

void useMemorySource(j_decompress_ptr info, const unsigned char* data, std::size_t size) {
    if (info->src == nullptr) {
        info->src = static_cast<jpeg_source_mgr*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    }
    jpeg_source_mgr* source = info->src;
    source->next_input_byte = data;
    source->bytes_in_buffer = size;
    source->init_source = doNothing;
    source->fill_input_buffer = supplyEndOfImage;
    source->skip_input_data = skipWithinBuffer;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = doNothing;
}
