// The opening screen: the program's name and version, the sponsor directory of site texts, and
// a key to go on (on-line the frame shows the caller's access screen next).
#pragma once

namespace info {

void OpeningScreen();

}  // namespace info
