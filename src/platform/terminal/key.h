// One key of the PC keyboard as a small value: a character, or an extended key (a cursor or
// function key) with its PC scan code kept inside; the keyboard makes them, the screens compare.
#pragma once

namespace platform::keyboard {

// PC scan codes of the extended keys the decoder knows.
inline constexpr char ScanUp = 72;
inline constexpr char ScanDown = 80;
inline constexpr char ScanLeft = 75;
inline constexpr char ScanRight = 77;
inline constexpr char ScanHome = 71;
inline constexpr char ScanEnd = 79;
inline constexpr char ScanPageUp = 73;
inline constexpr char ScanPageDown = 81;
inline constexpr char ScanInsert = 82;
inline constexpr char ScanDelete = 83;
inline constexpr char ScanF1 = 59;  // F1..F10 are 59..68
// F11 and F12 have their PC scan codes; a key of a well-formed CSI or SS3 sequence the decoder
// does not know is one extended key that no screen takes, so it gets the "typo" message once.
inline constexpr char ScanF11 = static_cast<char>(133);
inline constexpr char ScanF12 = static_cast<char>(134);
inline constexpr char ScanUnknown = 0;

// A character key (ENTER is character 13, ESC character 27), an extended key, or no key at all
// (what a poll gives when nothing was typed).
class Key {
  public:
    constexpr Key() = default;
    static constexpr Key Char(char character) { return Key(Kind::Character, character); }
    static constexpr Key Extended(char scanCode) { return Key(Kind::Extended, scanCode); }

    static const Key Enter;
    static const Key Esc;
    static const Key Up;
    static const Key Down;
    static const Key Left;
    static const Key Right;

    constexpr bool IsNone() const { return kind_ == Kind::None; }
    constexpr bool IsCharacter() const { return kind_ == Kind::Character; }
    constexpr bool IsExtended() const { return kind_ == Kind::Extended; }
    // The character of a character key; 0 for any other.
    constexpr char Character() const { return IsCharacter() ? code_ : '\0'; }
    // The PC scan code of an extended key; 0 for any other.
    constexpr char ScanCode() const { return IsExtended() ? code_ : '\0'; }
    // The letter given (in upper case) typed in either case: IsLetter('B') for "B" and "b".
    constexpr bool IsLetter(char upperCase) const {
        return IsCharacter() && (code_ == upperCase || code_ == upperCase - 'A' + 'a');
    }

    friend constexpr bool operator==(Key, Key) = default;

  private:
    enum class Kind : unsigned char { None, Character, Extended };
    constexpr Key(Kind kind, char code) : kind_(kind), code_(code) {}

    Kind kind_ = Kind::None;
    char code_ = '\0';
};

inline constexpr Key Key::Enter = Key::Char('\r');
inline constexpr Key Key::Esc = Key::Char('\x1b');
inline constexpr Key Key::Up = Key::Extended(ScanUp);
inline constexpr Key Key::Down = Key::Extended(ScanDown);
inline constexpr Key Key::Left = Key::Extended(ScanLeft);
inline constexpr Key Key::Right = Key::Extended(ScanRight);

}  // namespace platform::keyboard
