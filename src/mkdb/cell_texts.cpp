// The formula guard and the UTF-8 check of a cell's text.
#include "mkdb/cell_texts.h"

namespace mkdb {

namespace {

// The first characters of a field that a spreadsheet takes for the start of a formula.
constexpr std::string_view FormulaStarts = "=+-@\t\r";

// The length of the UTF-8 sequence `lead` starts and the lowest code point it may encode; 0
// for a byte that starts none.
int SequenceLength(unsigned char lead, char32_t& lowest) {
    if ((lead & 0xE0) == 0xC0) {
        lowest = 0x80;
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        lowest = 0x800;
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        lowest = 0x10000;
        return 4;
    }
    return 0;
}

}  // namespace

bool NeedsFormulaGuard(std::string_view text) {
    return !text.empty() &&
           (FormulaStarts.find(text.front()) != std::string_view::npos || text.front() == '\'');
}

std::string FormulaGuarded(std::string_view text) {
    return NeedsFormulaGuard(text) ? "'" + std::string(text) : std::string(text);
}

std::string_view FormulaUnguarded(std::string_view text) {
    if (text.size() >= 2 && text.front() == '\'' &&
        (FormulaStarts.find(text[1]) != std::string_view::npos || text[1] == '\''))
        text.remove_prefix(1);
    return text;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        char32_t lowest = 0;
        const int length = SequenceLength(lead, lowest);
        if (length == 0 || i + length > text.size()) return false;
        char32_t code = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace mkdb
