// Names of parameterized test cases, so that ctest's lines stay short and stable: keys by their
// names ("Up", "Enter", "u"), texts by their letters and digits.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key.h"

namespace testsupport {

// The letters and digits of the text, every other character as "_"; "Empty" for no text.
inline std::string LettersAndDigits(std::string_view text) {
    std::string name;
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name.empty() ? "Empty" : name;
}

// One key as typed by the headless keyboard, by name.
inline std::string KeyName(platform::keyboard::Key key) {
    using platform::keyboard::Key;
    if (key == Key::Up) return "Up";
    if (key == Key::Down) return "Down";
    if (key == Key::Left) return "Left";
    if (key == Key::Right) return "Right";
    if (key.IsExtended())
        return "Extended" + std::to_string(static_cast<unsigned char>(key.ScanCode()));
    if (key == Key::Enter) return "Enter";
    if (key == Key::Esc) return "Esc";
    const char c = key.Character();
    if (c == ' ') return "Space";
    return std::isalnum(static_cast<unsigned char>(c))
               ? std::string(1, c)
               : "Char" + std::to_string(static_cast<unsigned char>(c));
}

// The keys by name, one after the other; "NoKeys" for none.
inline std::string KeysName(const std::vector<platform::keyboard::Key>& keys) {
    std::string name;
    for (const platform::keyboard::Key key : keys) name += (name.empty() ? "" : "_") + KeyName(key);
    return name.empty() ? "NoKeys" : name;
}

}  // namespace testsupport
