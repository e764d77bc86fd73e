// Plain numbers written as text, as the listing tools accept and compare them: digits only, or
// digits with one decimal point; no signs, separators or exponents.
#pragma once

#include <optional>
#include <string_view>

namespace mkdb {

bool IsAllDigits(std::string_view text);
// The value of a text of digits only; none for any other text or one too large to hold.
std::optional<long long> ParseWholeNumber(std::string_view text);
// The value of "2", "2.5" or ".5"; none for any other text.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace mkdb
