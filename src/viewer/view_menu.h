// The view menu: the way from the main menu to the homes found by the last search.
#pragma once

namespace viewer {

void ShowViewMenu();

}  // namespace viewer
