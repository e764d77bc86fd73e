// Keeping the home on the long view: appended to SAVEHOME.TXT, or sent to the printer; off-line
// only. A file or printer that fails is reported on row 23, never passed over in silence.
#pragma once

#include <string>

#include "output/state.h"
#include "viewer/long_view_pages.h"

namespace output {

inline constexpr const char* SaveFileName = "SAVEHOME.TXT";

// The 43 lines of a saved home (page 1, the blank line, page 2, the dash line, the blank line),
// each ended by CR LF.
std::string SavedHomeText(const viewer::LongViewPages& pages);
// The same 43 lines, then a form feed and a line end.
std::string PrintedHomeText(const viewer::LongViewPages& pages);

// "S" and "P" on the long view, for viewer::CurrentHomePages.
void SaveHome();
void PrintHome();

}  // namespace output
