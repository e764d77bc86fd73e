// The database menu: the box listing the databases found, its prompt lines in both command sets
// and both run modes, the highlight with wrap-around, and opening the chosen database.
#pragma once

#include "database/state.h"

namespace database {

void BuildCatalogTexts();
void LoadMenuRows();
void DrawDatabaseMenu();
void DrawPromptLines();
// The typo message over the prompt lines; the caller draws them again.
void ShowMenuTypo();
void ShowRequester();

enum class Direction { Up, Down };
void MoveHighlight(Direction direction);

// Opens both files of CurrentDatabase. When a file cannot be opened, says so on rows 21 and 22,
// waits for a key, puts the prompt lines back and returns false; nothing stays open then.
bool OpenDatabase();

}  // namespace database
