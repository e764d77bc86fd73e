// The rules that turn an export's free texts into the labels of the program's tables: heating
// text to a heat label, lot features to lot-description labels, listing terms to financing
// labels, by keywords; and the count of what matched nothing, reported once per value.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mkdb {

// The heat label the text names (a label itself, or the first keyword found), empty if none.
std::string_view HeatLabelFor(std::string_view text);

// The labels a list of items names (items separated by commas, semicolons or slashes), in the
// order of the items, each once; the items that name none go to `unmatched`.
std::vector<std::string_view> LotDescriptionLabelsFor(std::string_view text,
                                                      std::vector<std::string>& unmatched);
std::vector<std::string_view> FinancingLabelsFor(std::string_view text,
                                                 std::vector<std::string>& unmatched);

// Homes that had values matching no label, counted per value.
class UnmatchedValues {
  public:
    // `what`: "a heating text", `outcome`: "matched no heat label".
    UnmatchedValues(std::string_view what, std::string_view outcome)
        : what_(what), outcome_(outcome) {}
    // One home's values that matched nothing (the home is counted once).
    void Add(const std::vector<std::string>& values);
    bool Empty() const { return homes_ == 0; }
    // "312 homes had a heating text that matched no heat label: 'Radiant' 200, 'Geothermal' 112"
    std::string Summary() const;

  private:
    std::string what_;
    std::string outcome_;
    int homes_ = 0;
    std::map<std::string, int> counts_;
    int otherValues_ = 0;  // homes' values past the most distinct values kept
};

}  // namespace mkdb
