// Pictures as the tests hold them: files as bytes, and the binary PNM pictures that reference
// decodes and screenshots come in.
#pragma once

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

Bytes readBytes(const std::string& hostPath);
void writeBytes(const std::string& hostPath, const Bytes& bytes);

// A binary PNM (P5, P6 or P7): samples top row first, depth samples per pixel.
struct Pnm {
    int width = 0;
    int height = 0;
    int depth = 0;
    Bytes samples;
};
Pnm readPnm(const std::string& hostPath);
