// The rules of one search laid out for raw index records taken four at a time: each vector
// holds one 32-bit word of each of the four records, so that one comparison tests a field (or
// two 16-bit fields) of all four.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "search/match_rules.h"

namespace search {

// GCC's generic vectors (clang has them too, for the fuzzers): the compiler turns them into the
// machine's own (SSE2 on amd64, the baseline of every such machine; NEON on arm64) or into plain
// code where there is none, so the program runs wherever it is built. 16 bytes: four 32-bit words
// or eight 16-bit lanes.
using RecordWords = std::int32_t __attribute__((vector_size(16)));
using RecordLanes = std::int16_t __attribute__((vector_size(16)));
using RecordReals = float __attribute__((vector_size(16)));
using RecordBytes = std::uint8_t __attribute__((vector_size(16)));

inline constexpr int GroupRecords = 4;

// The 32-bit words of a record the rules read: the price; area and bedrooms; baths; square feet
// and garage; lot size and lot description A; lot description B and heat (the financing after
// them is never compared). A word of two 16-bit fields is compared as two 16-bit lanes.
inline constexpr int WordsRead = 6;
inline constexpr int WordBytes = 4;
inline constexpr int FirstWords = 4;  // those of a record's first 16 bytes
// The word of a record that holds a field (from the index record's table).
constexpr int WordOf(IndexField field) { return database::IndexOffset(field) / WordBytes; }
inline constexpr int PriceWord = WordOf(IndexField::Price);
inline constexpr int AreaBedroomsWord = WordOf(IndexField::Area);
inline constexpr int BathsWord = WordOf(IndexField::Baths);
inline constexpr int SquareFeetGarageWord = WordOf(IndexField::SquareFeet);
inline constexpr int LotSizeLotAWord = WordOf(IndexField::LotSize);
inline constexpr int LotBHeatWord = WordOf(IndexField::LotDescriptionB);
static_assert(PriceWord == 0 && AreaBedroomsWord == 1 && BathsWord == 2 &&
              SquareFeetGarageWord == 3 && LotSizeLotAWord == 4 && LotBHeatWord == 5);

// The price is the word of a 32-bit integer and baths that of a real; every other field a rule
// compares is a 16-bit lane of one of the words read.
constexpr bool RulesFitTheWords() {
    if (database::LayoutOf(IndexField::Price).Type() != database::IndexType::Int32 ||
        database::LayoutOf(IndexField::Baths).Type() != database::IndexType::Real32)
        return false;
    for (const MatchRule& rule : MatchRules) {
        if (rule.field == IndexField::Price || rule.field == IndexField::Baths) continue;
        const int word = WordOf(rule.field);
        if (database::LayoutOf(rule.field).Type() != database::IndexType::Int16 ||
            word == PriceWord || word == BathsWord || word >= WordsRead)
            return false;
    }
    return true;
}
static_assert(RulesFitTheWords());

// What the records of a segment of the scan did, lane by lane (each lane counts records of the
// segment, at most a run's: 16 bits are enough): the records failing the price, those meeting
// baths, and for each word of 16-bit fields the records failing each field's rule.
struct SegmentTally {
    RecordWords priceFails{};
    RecordWords bathsMet{};
    RecordLanes shortFails[WordsRead]{};  // the entries of the price and baths stay zero
};

// Which 16 bytes of a record a vector holds: the first (the price and baths four bytes wide, the
// other fields two) or the next (every field two bytes wide).
enum class RecordHalf { First, Next };

// 16 bytes of a record, its fields in the machine's byte order: on a machine whose byte order is
// not the file's (little-endian) the bytes of each field go the other way round.
template <RecordHalf Half>
inline RecordWords LoadRecordWords(const char* bytes) {
    RecordBytes loaded;
    std::memcpy(&loaded, bytes, sizeof loaded);
    if constexpr (std::endian::native != std::endian::little) {
        if constexpr (Half == RecordHalf::First) {
            loaded = __builtin_shufflevector(loaded, loaded, 3, 2, 1, 0, 5, 4, 7, 6, 11, 10, 9, 8,
                                             13, 12, 15, 14);
        } else {
            loaded = __builtin_shufflevector(loaded, loaded, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10,
                                             13, 12, 15, 14);
        }
    }
    return std::bit_cast<RecordWords>(loaded);
}

class RecordMatcher {
  public:
    explicit RecordMatcher(const ActiveRules& rules);

    // Whether a rule reads a word past the first four (the lot and heat fields).
    bool ReadsLotWords() const { return readsLotWords_; }

    // Tests the GroupRecords records from `records` on: adds what they did to `tally` and
    // returns which of them met every rule, bit i for record i.
    template <bool LotWords>
    unsigned TestGroup(const char* records, SegmentTally& tally) const {
        RecordWords words[WordsRead];
        Transpose<LotWords>(records, words);
        return BitsOf(Test<LotWords>(words, RecordWords{-1, -1, -1, -1}, tally));
    }

    // The same for `count` records (fewer than GroupRecords).
    template <bool LotWords>
    void TestFewer(const char* records, int count, SegmentTally& tally,
                   std::int32_t* metMasks) const {
        char group[GroupRecords * database::IndexRecordLength] = {};
        std::memcpy(group, records, static_cast<std::size_t>(count) * database::IndexRecordLength);
        RecordWords words[WordsRead];
        Transpose<LotWords>(group, words);
        RecordWords present{};
        for (int i = 0; i < count; ++i) present[i] = -1;
        const RecordWords met = Test<LotWords>(words, present, tally);
        std::memcpy(metMasks, &met, static_cast<std::size_t>(count) * sizeof *metMasks);
    }

    // How many of the `examined` records of a segment met `rule`.
    static std::int32_t Meeting(const SegmentTally& tally, const ActiveRule& rule,
                                std::int32_t examined);

  private:
    // Bit i set when lane i is all ones (each lane is all ones or zero).
    static unsigned BitsOf(RecordWords lanes) {
#if defined(__SSE2__)
        return static_cast<unsigned>(__builtin_ia32_movmskps(std::bit_cast<RecordReals>(lanes)));
#else
        return static_cast<unsigned>((lanes[0] & 1) | (lanes[1] & 2) | (lanes[2] & 4) |
                                     (lanes[3] & 8));
#endif
    }

    // The words of four records side by side: words[w][i] is word w of record i.
    template <bool LotWords>
    static void Transpose(const char* records, RecordWords (&words)[WordsRead]) {
        constexpr int Length = database::IndexRecordLength;
        constexpr int Half = FirstWords * WordBytes;
        const RecordWords first[GroupRecords] = {
            LoadRecordWords<RecordHalf::First>(records),
            LoadRecordWords<RecordHalf::First>(records + Length),
            LoadRecordWords<RecordHalf::First>(records + 2 * Length),
            LoadRecordWords<RecordHalf::First>(records + 3 * Length)};
        TransposeFour(first, words[PriceWord], words[AreaBedroomsWord], words[BathsWord],
                      words[SquareFeetGarageWord]);
        if constexpr (LotWords) {
            const RecordWords next[GroupRecords] = {
                LoadRecordWords<RecordHalf::Next>(records + Half),
                LoadRecordWords<RecordHalf::Next>(records + Length + Half),
                LoadRecordWords<RecordHalf::Next>(records + 2 * Length + Half),
                LoadRecordWords<RecordHalf::Next>(records + 3 * Length + Half)};
            RecordWords unread[2];
            TransposeFour(next, words[LotSizeLotAWord], words[LotBHeatWord], unread[0], unread[1]);
        }
    }

    static void TransposeFour(const RecordWords (&rows)[GroupRecords], RecordWords& column0,
                              RecordWords& column1, RecordWords& column2, RecordWords& column3) {
        // Words 0 and 1 of two rows side by side, then words 2 and 3; then the halves of two
        // such pairs make the columns.
        const RecordWords low01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5);
        const RecordWords low23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 1, 5);
        const RecordWords high01 = __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7);
        const RecordWords high23 = __builtin_shufflevector(rows[2], rows[3], 2, 6, 3, 7);
        column0 = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
        column1 = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
        column2 = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
        column3 = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
    }

    // The price as a 32-bit integer, baths as a real (ordered: a value that is not a number
    // meets nothing), the other fields as 16-bit integers. Only the records of `present` are
    // added to the tally. The result: -1 for each record meeting every rule.
    template <bool LotWords>
    RecordWords Test(const RecordWords (&words)[WordsRead], RecordWords present,
                     SegmentTally& tally) const {
        const RecordWords price = words[PriceWord];
        const RecordWords priceFails = (price < priceLow_) | (price > priceHigh_);
        const RecordWords bathsMet = std::bit_cast<RecordReals>(words[BathsWord]) >= bathsLow_;
        RecordWords failed = priceFails;
        tally.priceFails -= priceFails & present;
        tally.bathsMet -= bathsMet & present;
        const auto testShorts = [&](int word) {
            const RecordLanes lanes = std::bit_cast<RecordLanes>(words[word]);
            const RecordLanes fails = (lanes < shortLow_[word]) | (lanes > shortHigh_[word]);
            failed |= std::bit_cast<RecordWords>(fails);
            tally.shortFails[word] -= fails & std::bit_cast<RecordLanes>(present);
        };
        testShorts(AreaBedroomsWord);
        testShorts(SquareFeetGarageWord);
        if constexpr (LotWords) {
            testShorts(LotSizeLotAWord);
            testShorts(LotBHeatWord);
        }
        return ((bathsMet | bathsUnused_) & ~failed) == -1;
    }

    // Bounds of the price (the whole range of 32 bits when it is not in use), baths' lower
    // bound, and all ones when baths is not in use.
    RecordWords priceLow_;
    RecordWords priceHigh_;
    RecordReals bathsLow_;
    RecordWords bathsUnused_;
    // Bounds of each word's two 16-bit fields, side by side for each of the four records (the
    // whole range of 16 bits for a field no rule reads).
    RecordLanes shortLow_[WordsRead];
    RecordLanes shortHigh_[WordsRead];
    bool readsLotWords_ = false;
};

}  // namespace search
