// The helpful hints, shown below the main menu on request.
#pragma once

namespace info {

void ShowHelpfulHints();

}  // namespace info
