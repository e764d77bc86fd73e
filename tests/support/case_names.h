// Names of parameterized test cases, so that ctest's lines stay short and stable: keys by their
// names ("Up", "Enter", "u"), texts by their letters and digits.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The letters and digits of the text, every other character as "_"; "Empty" for no text.
inline std::string LettersAndDigits(std::string_view text) {
    std::string name;
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name.empty() ? "Empty" : name;
}

// One key as typed by the headless keyboard, by name.
inline std::string KeyName(const std::string& key) {
    if (key.size() == 2 && key[0] == '\0') {
        switch (key[1]) {
            case 72:
                return "Up";
            case 80:
                return "Down";
            case 75:
                return "Left";
            case 77:
                return "Right";
            default:
                return "Extended" + std::to_string(static_cast<unsigned char>(key[1]));
        }
    }
    if (key == "\r") return "Enter";
    if (key == "\x1b") return "Esc";
    if (key == " ") return "Space";
    std::string name;
    for (char c : key) {
        name += std::isalnum(static_cast<unsigned char>(c))
                    ? std::string(1, c)
                    : "Char" + std::to_string(static_cast<unsigned char>(c));
    }
    return name;
}

// The keys by name, one after the other; "NoKeys" for none.
inline std::string KeysName(const std::vector<std::string>& keys) {
    std::string name;
    for (const std::string& key : keys) name += (name.empty() ? "" : "_") + KeyName(key);
    return name.empty() ? "NoKeys" : name;
}

}  // namespace testsupport
