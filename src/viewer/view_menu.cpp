// Placeholder until the view menu lands.
#include "viewer/view_menu.h"

namespace viewer {

void ShowViewMenu() {}

}  // namespace viewer
