// The keys the screen tests type most, by the names the tests use for them.
#pragma once

#include "platform/terminal/key.h"

namespace testsupport::keys {

inline const platform::keyboard::Key Esc = platform::keyboard::Key::Esc;
inline const platform::keyboard::Key Enter = platform::keyboard::Key::Enter;
inline const platform::keyboard::Key Up = platform::keyboard::Key::Up;
inline const platform::keyboard::Key Down = platform::keyboard::Key::Down;
inline const platform::keyboard::Key Left = platform::keyboard::Key::Left;
inline const platform::keyboard::Key Right = platform::keyboard::Key::Right;

}  // namespace testsupport::keys
