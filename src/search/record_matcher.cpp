// Laying the rules of one search over the words of four index records: each rule's bounds go to
// the lanes of its field, every other lane gets bounds that any value meets.
#include "search/record_matcher.h"

#include <algorithm>
#include <limits>

namespace search {
namespace {

using Short = std::numeric_limits<std::int16_t>;
using Long = std::numeric_limits<std::int32_t>;

// Where a 16-bit field stands: its word, and its lane in the word (0 or 1, in the order of the
// bytes).
struct ShortPlace {
    int word;
    int lane;
};

ShortPlace PlaceOf(const ActiveRule& rule) {
    return {rule.offset / WordBytes, rule.offset % WordBytes / 2};
}

// A rule's bounds as 16-bit lanes compare them: the same 16-bit values meet both. Bounds that no
// 16-bit value meets become an upside-down pair.
struct ShortBounds {
    std::int16_t low;
    std::int16_t high;
};

ShortBounds BoundsOf(const ActiveRule& rule) {
    if (rule.low > rule.high || rule.low > Short::max() || rule.high < Short::min())
        return {Short::max(), Short::min()};
    return {static_cast<std::int16_t>(std::max<std::int32_t>(rule.low, Short::min())),
            static_cast<std::int16_t>(std::min<std::int32_t>(rule.high, Short::max()))};
}

template <typename Vector>
std::int32_t LaneSum(const Vector& lanes, int first, int step) {
    std::int32_t sum = 0;
    for (int lane = first; lane < static_cast<int>(sizeof lanes / sizeof lanes[0]); lane += step)
        sum += lanes[lane];
    return sum;
}

}  // namespace

RecordMatcher::RecordMatcher(const ActiveRules& rules) {
    for (int record = 0; record < GroupRecords; ++record) {
        priceLow_[record] = Long::min();
        priceHigh_[record] = Long::max();
        bathsLow_[record] = 0;
        bathsUnused_[record] = -1;
    }
    for (int word = 0; word < WordsRead; ++word) {
        for (int lane = 0; lane < 2 * GroupRecords; ++lane) {
            shortLow_[word][lane] = Short::min();
            shortHigh_[word][lane] = Short::max();
        }
    }
    for (int i = 0; i < rules.count; ++i) {
        const ActiveRule& rule = rules.rules[static_cast<std::size_t>(i)];
        for (int record = 0; record < GroupRecords; ++record) {
            if (rule.field == IndexField::Price) {
                priceLow_[record] = rule.low;
                priceHigh_[record] = rule.high;
            } else if (rule.field == IndexField::Baths) {
                // Exact: the bound is a stored code, well within a real's 24 bits.
                bathsLow_[record] = static_cast<float>(rule.low);
                bathsUnused_[record] = 0;
            } else {
                const ShortPlace place = PlaceOf(rule);
                const ShortBounds bounds = BoundsOf(rule);
                shortLow_[place.word][2 * record + place.lane] = bounds.low;
                shortHigh_[place.word][2 * record + place.lane] = bounds.high;
                readsLotWords_ = readsLotWords_ || place.word >= FirstWords;
            }
        }
    }
}

std::int32_t RecordMatcher::Meeting(const SegmentTally& tally, const ActiveRule& rule,
                                    std::int32_t examined) {
    switch (rule.field) {
        case IndexField::Price:
            return examined - LaneSum(tally.priceFails, 0, 1);
        case IndexField::Baths:
            return LaneSum(tally.bathsMet, 0, 1);
        default: {
            const ShortPlace place = PlaceOf(rule);
            return examined - LaneSum(tally.shortFails[place.word], place.lane, 2);
        }
    }
}

}  // namespace search
