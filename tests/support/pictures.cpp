/*
 * Reads and writes whole files as byte vectors and parses binary PNM pictures from them. readPnm
 * loads the file and walks its text header with nextToken. It then takes every byte after the
 * header as samples and checks that their count equals width × height × depth, throwing otherwise.
 */
#include "tests/support/pictures.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

Bytes readBytes(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + hostPath);
    // Binary mode means no newline translation; an empty file gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& hostPath, const Bytes& bytes) {
    std::ofstream out(hostPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

namespace {

// The next header token, skipping white space and comments.
std::string nextToken(std::istream& in) {
    std::string token;
    // A '#' starts a comment that runs to the end of its line; white space is skipped one byte at
    // a time until a token begins.
    while (in.peek() == '#' || std::isspace(in.peek())) {
        if (in.get() == '#') {
            std::string comment;
            std::getline(in, comment);
        }
    }
    in >> token;
    return token;
}

}  // namespace

Pnm readPnm(const std::string& hostPath) {
    Bytes bytes = readBytes(hostPath);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    Pnm pnm;
    std::string magic = nextToken(in);
    if (magic == "P7") {
        // A P7 header is key and value pairs up to ENDHDR; values of keys other than WIDTH, HEIGHT
        // and DEPTH are read and dropped.
        for (std::string key = nextToken(in); key != "ENDHDR"; key = nextToken(in)) {
            std::string value = nextToken(in);
            if (key == "WIDTH") pnm.width = std::stoi(value);
            if (key == "HEIGHT") pnm.height = std::stoi(value);
            if (key == "DEPTH") pnm.depth = std::stoi(value);
        }
    } else {
        // Any magic other than P7 and P6 is taken as one sample per pixel.
        pnm.depth = magic == "P6" ? 3 : 1;
        pnm.width = std::stoi(nextToken(in));
        pnm.height = std::stoi(nextToken(in));
        nextToken(in);  // maxval, always 255 here
    }
    in.get();  // the single white-space byte before the samples
    // The stream holds exactly the file's bytes, so this offset indexes bytes directly.
    std::size_t start = static_cast<std::size_t>(in.tellg());
    pnm.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    // A 2 × 2 P6 must have 2*2*3 = 12 sample bytes; size_t keeps the product from overflowing int.
    if (pnm.samples.size() != std::size_t(pnm.width) * pnm.height * pnm.depth) {
        throw std::runtime_error("bad PNM " + hostPath);
    }
    return pnm;
}
