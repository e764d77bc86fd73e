// Keyword tables and matching: texts compared as lower-case words, so "Natural Gas" has the
// word "gas" and "Boiler" does not have "oil".
#include "mkdb/value_rules.h"

#include <algorithm>
#include <array>

#include "criteria/choice_tables.h"
#include "mkdb/column_map.h"
#include "mkdb/shown_text.h"
#include "platform/system/ascii_text.h"

namespace mkdb {

using platform::ascii_text::LowerAscii;
using platform::ascii_text::Trimmed;

namespace {

// The words must be in the form Words makes: a capital, a hyphen or a double blank in an entry
// would keep it from ever matching.
struct Keyword {
    std::string_view words;  // lower case, one blank between words
    // Handed to the caller as it stands, not looked up in the choice table, so it must be spelled
    // exactly as the table spells it.
    std::string_view label;
};

// Looked for in this order; the first found gives the label.
constexpr std::array<Keyword, 15> HeatKeywords{{
    {"solar", "Solar"},
    {"propane", "Propane"},
    {"lp", "Propane"},
    {"natural gas", "Gas"},
    {"gas", "Gas"},
    {"oil", "Oil"},
    {"kerosene", "Oil"},
    {"wood", "Wood"},
    {"pellet", "Wood"},
    {"electric", "Elect"},
    {"heat pump", "Elect"},
    {"baseboard", "Elect"},
    {"none", "None"},
    {"no heat", "None"},
    {"other", "Other"},
}};

// An item gets one label, and the order here decides which, not the order in the item: "lake view"
// gives LakeFrn because "lake" stands before "view".
constexpr std::array<Keyword, 22> LotKeywords{{
    {"bus", "Busline"},        {"busline", "Busline"},    {"corner", "Corner"},
    {"corner lot", "Corner"},  {"cul de sac", "Culdsac"}, {"culdesac", "Culdsac"},
    {"golf", "Golfcse"},       {"hilly", "Hilly"},        {"hillside", "Hilly"},
    {"lake", "LakeFrn"},       {"lakefront", "LakeFrn"},  {"level", "Level"},
    {"private", "Private"},    {"river", "RiverFn"},      {"secluded", "Seclded"},
    {"sloped", "Sloped"},      {"trees", "Trees"},        {"view", "View"},
    {"waterfront", "Waterfn"}, {"ocean", "Waterfn"},      {"wooded", "Wooded"},
    {"woods", "Wooded"},
}};

// As keywords match whole words, the short "va" is not found inside a word such as "Nevada".
constexpr std::array<Keyword, 12> FinancingKeywords{{
    {"assumable", "Assmp"},
    {"cash", "Cash"},
    {"conventional", "Conv"},
    {"fha", "FHA"},
    {"va", "VA"},
    {"owner", "Owner"},
    {"owner will carry", "Owner"},
    {"contract", "Cntract"},
    {"land contract", "Cntract"},
    {"trade", "Trade"},
    {"exchange", "Trade"},
    {"low income", "Low-Inc"},
}};

// Bounds the memory an export full of free text can take; values first met after this many are
// counted together.
constexpr int MostDistinctValues = 1000;
constexpr int MostValuesShown = 10;

// " natural gas forced air " for "Natural Gas, Forced-Air".
std::string Words(std::string_view text) {
    // The leading blank lets a keyword match at the very start of the text, and keeps words.back()
    // valid from the first character on.
    std::string words = " ";
    for (char c : LowerAscii(text)) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (letter) {
            words += c;
        } else if (words.back() != ' ') {
            // A run of punctuation and blanks becomes one blank, so "Cul-de-Sac" and "cul de  sac"
            // compare equal. Bytes outside ASCII separate words too.
            words += ' ';
        }
    }
    if (words.back() != ' ') words += ' ';
    return words;
}

// Labels are tried before keywords, and must equal the whole text; a keyword may stand anywhere in
// it. The label loop starts at entry 2, so a text equal to the label of entry 1 can match by
// keyword only.
template <std::size_t N>
std::string_view FindLabel(std::string_view text, const std::array<Keyword, N>& keywords,
                           const criteria::ChoiceTable& table) {
    const std::string words = Words(text);
    for (int entry = 2; entry <= table.Count(); ++entry) {
        if (words == Words(table.Label(entry))) return table.Label(entry);
    }
    for (const Keyword& keyword : keywords) {
        // The blanks on both sides make this a whole-word search. "Electric, wood stove" gives
        // Wood, since "wood" comes before "electric" in the heat table.
        if (words.find(" " + std::string(keyword.words) + " ") != std::string::npos)
            return keyword.label;
    }
    return {};
}

// Each item is matched by itself, so one text can give several labels: "Corner Lot; trees /
// corner" gives Corner and Trees, the second Corner being dropped.
template <std::size_t N>
std::vector<std::string_view> ListLabels(std::string_view text,
                                         const std::array<Keyword, N>& keywords,
                                         const criteria::ChoiceTable& table,
                                         std::vector<std::string>& unmatched) {
    std::vector<std::string_view> labels;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of(",;/");
        const std::string_view item = Trimmed(text.substr(0, end));
        // The last item has no separator after it. Without the npos case, end + 1 would wrap to 0,
        // nothing would be removed and the loop would not end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (item.empty()) continue;
        const std::string_view label = FindLabel(item, keywords, table);
        if (label.empty()) {
            // Added in its own spelling after what the caller's list already holds; repeats are
            // left for UnmatchedValues::Add to drop.
            unmatched.emplace_back(item);
        } else if (std::find(labels.begin(), labels.end(), label) == labels.end()) {
            labels.push_back(label);
        }
    }
    return labels;
}

}  // namespace

// The text is taken whole, not split into items, so a home with two heat sources gets the one
// whose keyword comes first.
std::string_view HeatLabelFor(std::string_view text) {
    return FindLabel(text, HeatKeywords, criteria::HeatChoices);
}

std::vector<std::string_view> LotDescriptionLabelsFor(std::string_view text,
                                                      std::vector<std::string>& unmatched) {
    return ListLabels(text, LotKeywords, criteria::LotDescriptionChoices, unmatched);
}

std::vector<std::string_view> FinancingLabelsFor(std::string_view text,
                                                 std::vector<std::string>& unmatched) {
    return ListLabels(text, FinancingKeywords, criteria::FinancingChoices, unmatched);
}

// Call once per home with all its values: every call with a non-empty list raises homes_ by one.
// Values are compared exactly, so "Radiant" and "radiant" are counted apart.
void UnmatchedValues::Add(const std::vector<std::string>& values) {
    if (values.empty()) return;
    ++homes_;
    std::vector<std::string> seen;
    for (const std::string& value : values) {
        // A value repeated within one home counts once, which makes each count a number of homes.
        if (std::find(seen.begin(), seen.end(), value) != seen.end()) continue;
        seen.push_back(value);
        const auto found = counts_.find(value);
        if (found != counts_.end()) {
            // A value already in the map goes on being counted after the map is full.
            ++found->second;
        } else if (static_cast<int>(counts_.size()) < MostDistinctValues) {
            counts_[value] = 1;
        } else {
            ++otherValues_;
        }
    }
}

std::string UnmatchedValues::Summary() const {
    std::vector<std::pair<std::string, int>> values(counts_.begin(), counts_.end());
    // The map gives the values in alphabetical order and the stable sort keeps it among equal
    // counts, so the same input gives the same text.
    std::stable_sort(values.begin(), values.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text = std::to_string(homes_) + (homes_ == 1 ? " home" : " homes") + " had " +
                       what_ + " that " + outcome_ + ":";
    int shown = 0;
    int rest = otherValues_;
    // How many different values went past the limit is not known, so together they count as one.
    // With 12 values kept and none past the limit, ten are shown and this ends at 2.
    int restValues = otherValues_ > 0 ? 1 : 0;
    for (const auto& [value, count] : values) {
        if (shown == MostValuesShown) {
            rest += count;
            ++restValues;
            continue;
        }
        // The values come from outside, so ShownText escapes their control bytes and cuts long
        // ones.
        text += std::string(shown++ == 0 ? " '" : ", '") + ShownText(value) + "' " +
                std::to_string(count);
    }
    if (rest > 0) {
        text += ", and " + std::to_string(restValues) + " other values " + std::to_string(rest);
    }
    return text;
}

}  // namespace mkdb
