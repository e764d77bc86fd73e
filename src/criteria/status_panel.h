// The criteria status panel: the left part of the main screen, constant lines with one row per
// search item (its line in SearchItems), an active mark and value fields that the editors and
// the view menu write into.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace criteria {

inline constexpr int StatusPanelWidth = 47;
inline constexpr int StatusPanelRows = 15;

// Rows 1 to 15 (entry 0 unused), 47 characters each, as drawn with every item cleared.
extern const std::array<std::string, StatusPanelRows + 1> StatusPanelLines;

// How a value stands in its field.
enum class PanelForm { WholeLabel, FirstCharacter, FirstThree, RightIn5, RightIn7, RightIn8 };

// One value field of the panel: the slot whose ShownValues it shows, where and how (for each
// item PanelFieldOf in criteria/search_items.h).
struct PanelField {
    int slot;
    int row;
    int column;
    PanelForm form;
};

// "Right in w": blanks in front up to w characters; a text of w or more stays as it is.
constexpr std::string RightIn(std::string_view text, int width) {
    const auto size = static_cast<int>(text.size());
    if (size >= width) return std::string(text);
    return std::string(static_cast<std::size_t>(width - size), ' ') + std::string(text);
}

// The width a right-aligning form fills; 0 for the others, which take the text's first
// characters or the whole of it.
constexpr int PanelFormWidth(PanelForm form) {
    switch (form) {
        case PanelForm::RightIn5:
            return 5;
        case PanelForm::RightIn7:
            return 7;
        case PanelForm::RightIn8:
            return 8;
        default:
            return 0;
    }
}

// The text as the form shows it.
constexpr std::string InPanelForm(std::string_view text, PanelForm form) {
    switch (form) {
        case PanelForm::WholeLabel:
            return std::string(text);
        case PanelForm::FirstCharacter:
            return std::string(text.substr(0, 1));
        case PanelForm::FirstThree:
            return std::string(text.substr(0, 3));
        default:
            return RightIn(text, PanelFormWidth(form));
    }
}

// Whether `shown` begins with the text as the form shows it. Builds no string, so that the
// table's checks can use it at compile time with every compiler the project builds with.
constexpr bool BeginsWithPanelForm(std::string_view shown, std::string_view text, PanelForm form) {
    switch (form) {
        case PanelForm::WholeLabel:
            break;
        case PanelForm::FirstCharacter:
            text = text.substr(0, 1);
            break;
        case PanelForm::FirstThree:
            text = text.substr(0, 3);
            break;
        default: {
            const auto width = static_cast<std::size_t>(PanelFormWidth(form));
            const std::size_t blanks = width > text.size() ? width - text.size() : 0;
            if (shown.size() < blanks ||
                shown.substr(0, blanks).find_first_not_of(' ') != std::string_view::npos)
                return false;
            shown.remove_prefix(blanks);
        }
    }
    return shown.substr(0, text.size()) == text;
}

// Writes "*" in the Select colour at column 2 of the row when active, else a blank in Normal.
void WriteActiveMark(int row, bool active);
// A field's ShownValues text in its form.
std::string PanelFieldText(const PanelField& field);
// Writes a field's text, in the colour set now.
void WritePanelField(const PanelField& field);

// After the main screen is redrawn: the mark and values of every active item.
void RedrawActiveMarks();

}  // namespace criteria
