// Fuzz target: the key decoder, of a code page 437 or a UTF-8 terminal. Whatever the bytes,
// decoding ends with every byte taken once the input goes idle, every key is a character or an
// extended key, and the keys do not depend on how the bytes were split into reads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "support.h"

namespace {

using platform::keyboard::Key;
using platform::keyboard::KeyCharset;
using platform::keyboard::KeyDecoder;

void Drain(KeyDecoder& decoder, bool idle, std::vector<Key>& keys) {
    while (const auto key = decoder.Next(idle)) {
        fuzzsupport::Require(key->IsCharacter() || key->IsExtended(),
                             "a key is a character or an extended key");
        keys.push_back(*key);
    }
}

std::vector<Key> Decode(std::string_view bytes, std::size_t chunk, KeyCharset charset) {
    KeyDecoder decoder;
    decoder.SetCharset(charset);
    std::vector<Key> keys;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        decoder.Feed(bytes.substr(at, chunk));
        Drain(decoder, false, keys);
    }
    Drain(decoder, true, keys);
    fuzzsupport::Require(decoder.Empty() && !decoder.HoldingPrefix(), "idle input is all taken");
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 7;
    const KeyCharset charset = (data[0] & 0x80) != 0 ? KeyCharset::Utf8 : KeyCharset::Cp437;
    const std::string_view bytes = fuzzsupport::AsText(data + 1, size - 1);
    const std::vector<Key> whole = Decode(bytes, std::max<std::size_t>(bytes.size(), 1), charset);
    fuzzsupport::Require(whole.size() <= bytes.size(), "no more keys than bytes");
    fuzzsupport::Require(Decode(bytes, chunk, charset) == whole, "keys do not depend on the reads");
    return 0;
}
