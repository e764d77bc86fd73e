// Outside text as the builder's messages show it: never a control byte on the operator's
// terminal, never more than a readable length of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mkdb {

inline constexpr std::size_t MostShownCharacters = 60;

// `text` with every control character (C0, DEL, C1) and every byte that is not part of UTF-8
// written as \x1b and the like, cut to `most` characters with "…" when longer (or when
// `alreadyCut` says the text is only the start of a longer one).
std::string ShownText(std::string_view text, std::size_t most = MostShownCharacters,
                      bool alreadyCut = false);

// ShownText in double quotes.
std::string QuotedText(std::string_view text, bool alreadyCut = false);

}  // namespace mkdb
