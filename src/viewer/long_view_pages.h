// The two pages of a home's long view, composed from its home record with the address rule, and
// drawing a page on rows 1 to 20. The same page lines are what a saved or printed home holds.
#pragma once

#include <array>
#include <string>

#include "database/listing_files.h"
#include "viewer/state.h"

namespace viewer {

// The street name as shown when the caller may not see addresses (as wide as streetName).
inline constexpr std::string_view HiddenAddressText = "ASK SYSOP FOR ACCESS";

// streetName when addresses may be shown, otherwise the 20-character replacement.
std::string DeriveAddressText(const database::HomeRecord& record);

// All 20 lines of page 1 and lines 1 to 14 of page 2; lines 15 to 20 of page 2 stay empty.
LongViewPages BuildLongViewPages(const database::HomeRecord& record);

// Writes page 1 or 2 of CurrentHomePages on rows 1 to 20, each line from column 1.
void DrawLongViewPage(int page);

}  // namespace viewer
