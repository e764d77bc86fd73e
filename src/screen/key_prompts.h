// "Press any key to continue" in the wordings the screens show it, each written here once, and
// the joining of a message to it at compile time, for the messages that end with it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace screen {

inline constexpr std::string_view PressAnyKey = "Press any key to continue";
inline constexpr std::string_view PressAnyKeyCapitals = "Press Any Key To Continue";
inline constexpr std::string_view PressAnyKeyCapitalsButTo = "Press Any Key to Continue";
inline constexpr std::string_view PressAnyKeyLowerCase = "press any key to continue";

// The texts `Parts` one after another, made once at compile time; a NUL follows the text, so
// that its data() serves tables of C strings too.
template <const std::string_view&... Parts>
struct JoinedText {
    static constexpr std::size_t Size = (Parts.size() + ...);
    static constexpr std::array<char, Size + 1> Chars = [] {
        std::array<char, Size + 1> chars{};
        std::size_t at = 0;
        for (const std::string_view part : {Parts...}) {
            for (const char c : part) chars[at++] = c;
        }
        return chars;
    }();
    static constexpr std::string_view Text{Chars.data(), Size};
};

template <const std::string_view&... Parts>
inline constexpr std::string_view Joined = JoinedText<Parts...>::Text;

}  // namespace screen
