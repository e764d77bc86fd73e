// The C library's own view of code page 437 (by iconv), the oracle that the renderer's glyph
// table is checked against; header only, for test programs that do not link the support files.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>

namespace testsupport {

// The UTF-8 text of one code page 437 byte, by iconv; empty when it cannot convert it.
inline std::string Ibm437AsUtf8(unsigned char byte) {
    const iconv_t converter = iconv_open("UTF-8", "IBM437");
    if (converter == reinterpret_cast<iconv_t>(-1)) return "";
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inAt = in;
    char* outAt = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    const std::size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return "";
    return std::string(out, sizeof out - outLeft);
}

}  // namespace testsupport
