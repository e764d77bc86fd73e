// The texts of a cell as a spreadsheet sees them: the guard that keeps a text from being taken
// for a formula (written by export, taken off by build), and whether a text is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace mkdb {

// The guard against formulas: a text a spreadsheet would take for a formula (one beginning with
// =, +, -, @, a tab or a carriage return) gets a leading apostrophe, and so does one already
// beginning with an apostrophe, so that taking the guard off again gives every text back.
std::string FormulaGuarded(std::string_view text);
// Whether FormulaGuarded puts an apostrophe before `text`.
bool NeedsFormulaGuard(std::string_view text);
// The text with the guard taken off: one leading apostrophe dropped where FormulaGuarded would
// have put it (before one of those characters or another apostrophe).
std::string_view FormulaUnguarded(std::string_view text);

// Whether `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace mkdb
