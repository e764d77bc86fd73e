// The database menu: the box listing the databases found, its prompt lines in both command sets
// and both run modes, the highlight with wrap-around, and opening the chosen database.
#pragma once

#include <array>
#include <string>

namespace database {

inline constexpr int DatabaseMenuBoxLineCount = 19;

inline std::array<std::string, DatabaseMenuBoxLineCount + 1> DatabaseMenuBoxLines;  // 1 to 19
inline std::array<int, 16> DatabaseMenuRows{};                                      // 1 to 15
// PromptLines[mode][set]: mode 1 Online, 2 Offline; set 1 LetterSet, 2 ArrowSet.
inline std::array<std::array<std::string, 3>, 3> PromptLines;

void BuildCatalogTexts();
void LoadMenuRows();
void BuildPromptLines();
void DrawDatabaseMenu();
void DrawPromptLines();
void ShowRequester();

enum class Direction { Up, Down };
void MoveHighlight(Direction direction);

// Opens both files of CurrentDatabase. When a file cannot be opened, says so on rows 21 and 22,
// waits for a key, puts the prompt lines back and returns false; nothing stays open then.
bool OpenDatabase();

}  // namespace database
