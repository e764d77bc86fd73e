// The long view's pages as tables of pieces: constant texts, record fields at their fixed widths
// and the address; a line is its pieces joined, so every field keeps its column.
#include "viewer/long_view_pages.h"

#include <span>

#include "door/access.h"
#include "screen/screen.h"

namespace viewer {
namespace {

using database::HomeField;

// ComposePage takes a Text piece's characters from the piece itself, a Field piece's from the
// record and an Address piece's from the string passed in. The street name has a kind of its own
// because it may have to be replaced: a Field piece for streetName would put the real name on the
// page whatever door::AddressVisible says.
enum class PieceKind { Text, Field, Address };

// Which of text and field counts depends on kind; the other is filler. The text is only a view,
// which holds here because the tables are built from string literals that live as long as the
// program.
struct Piece {
    int line;
    PieceKind kind;
    std::string_view text;
    HomeField field;
};

// HomeField::Count fills the unused field. ComposePage does not look at it for a Text or Address
// piece, so it never reaches record.Field.
constexpr Piece T(int line, std::string_view text) {
    return {line, PieceKind::Text, text, HomeField::Count};
}
constexpr Piece F(int line, HomeField field) { return {line, PieceKind::Field, {}, field}; }
constexpr Piece Address(int line) { return {line, PieceKind::Address, {}, HomeField::Count}; }

constexpr Piece Page1Pieces[] = {
    T(1, "Page 1 of 2"),
    T(2, " "),
    T(3, "NOTICE: This information NOT guaranteed accurate. Amounts,Numbers, & Sizes"),
    T(4, "are APROXIMATE. Please check with an agent to verify."),
    T(5, "                                                               Thomas Bros Map"),
    T(6, "Price      Address                       City                  Page Column Row"),
    T(7, "$"),
    F(7, HomeField::price),
    T(7, " "),
    F(7, HomeField::streetNumber),
    T(7, " "),
    F(7, HomeField::streetPrefix),
    T(7, " "),
    Address(7),
    T(7, "  "),
    F(7, HomeField::city),
    T(7, "  "),
    F(7, HomeField::mapPage),
    T(7, "  "),
    F(7, HomeField::mapColumn),
    T(7, "      "),
    F(7, HomeField::mapRow),
    T(8, " "),
    T(9, "Square Feet        - "),
    F(9, HomeField::squareFeet),
    T(9, "          Lot Size            - "),
    F(9, HomeField::lotSize),
    T(10, "Style Of Home      - "),
    F(10, HomeField::styleOfHome),
    T(10, "        # Of Acres          - "),
    F(10, HomeField::numberOfAcres),
    T(11, "# Of Bedrooms      - "),
    F(11, HomeField::bedrooms),
    T(11, "             Lot Description (A) - "),
    F(11, HomeField::lotDescriptionA),
    T(12, "# Of Baths         - "),
    F(12, HomeField::baths),
    T(12, "            Lot Description (B) - "),
    F(12, HomeField::lotDescriptionB),
    T(13, "Garage Size        - "),
    F(13, HomeField::garageSize),
    T(13, "              Property Zoning     - "),
    F(13, HomeField::propertyZoning),
    T(14, "Garage Description - "),
    F(14, HomeField::garageDescription),
    T(14, "        Heating System      - "),
    F(14, HomeField::heatingSystem),
    T(15, "Year Built         - "),
    F(15, HomeField::yearBuilt),
    T(15, "           Heating System Fuel - "),
    F(15, HomeField::heatingSystemFuel),
    T(16, " "),
    T(17, "Notes: "),
    F(17, HomeField::notes1),
    T(18, "Notes: "),
    F(18, HomeField::notes2),
    T(19, "Notes: "),
    F(19, HomeField::notes3),
    T(20, "Notes: "),
    F(20, HomeField::notes4),
};

constexpr Piece Page2Pieces[] = {
    T(1, "Page 2 of 2"),
    T(2, " "),
    T(3, "Living Room Description  - "),
    F(3, HomeField::livingRoomDescription),
    T(3, "      Master Bed Description   - "),
    F(3, HomeField::masterBedDescription),
    T(4, "Dining Room Description  - "),
    F(4, HomeField::diningRoomDescription),
    T(4, "      Family Room Description  - "),
    F(4, HomeField::familyRoomDescription),
    T(5, "Kitchen Description      - "),
    F(5, HomeField::kitchenDescription),
    T(5, "      Roof Description         - "),
    F(5, HomeField::roofDescription),
    T(6, "Basement Description (A) - "),
    F(6, HomeField::basementDescriptionA),
    T(6, "      Basement Description (B) - "),
    F(6, HomeField::basementDescriptionB),
    T(7, "Exterior Description (A) - "),
    F(7, HomeField::exteriorDescriptionA),
    T(7, "      Exterior Description (B) - "),
    F(7, HomeField::exteriorDescriptionB),
    T(8, "                                                                 "),
    T(9, "Kitchen Features         - "),
    F(9, HomeField::kitchenFeatures1),
    T(9, "      Exterior Features        - "),
    F(9, HomeField::exteriorFeatures1),
    T(10, "                         - "),
    F(10, HomeField::kitchenFeatures2),
    T(10, "                               - "),
    F(10, HomeField::exteriorFeatures2),
    T(11, "Interior Features        - "),
    F(11, HomeField::interiorFeatures1),
    T(11, "      Grade School             - "),
    F(11, HomeField::gradeSchool),
    T(12, "                         - "),
    F(12, HomeField::interiorFeatures2),
    T(12, "      Junior High              - "),
    F(12, HomeField::juniorHigh),
    T(13, "                         - "),
    F(13, HomeField::interiorFeatures3),
    T(13, "      High School              - "),
    F(13, HomeField::highSchool),
    T(14, "Property Taxes           - "),
    T(14, "$"),
    F(14, HomeField::propertyTaxes),
};

// Every piece names a line of the page, in line order.
constexpr bool PiecesInLineOrder(std::span<const Piece> pieces) {
    int line = 1;
    for (const Piece& piece : pieces) {
        if (piece.line < line || piece.line > LongViewLineCount) return false;
        line = piece.line;
    }
    return true;
}
// The check runs while compiling, so a table with a line outside 1 to 20 does not build.
// ComposePage relies on that when it indexes the page's lines without a test of its own.
static_assert(PiecesInLineOrder(Page1Pieces));
static_assert(PiecesInLineOrder(Page2Pieces));

// Line 1 of a page is in the Select colour; the lines after it up to this one in Title (page
// 1's notice), the rest in Normal.
constexpr std::array<int, 3> LastTitleTextLine{0, 4, 1};

// Each piece is appended to its line, which starts empty, so the table's order alone decides the
// layout. Blanks that pad a field must stay in: trimming one would move everything after it to the
// left.
LongViewPage ComposePage(std::span<const Piece> pieces, const database::HomeRecord& record,
                         const std::string& address) {
    LongViewPage page;
    for (const Piece& piece : pieces) {
        std::string& line = page.lines[static_cast<std::size_t>(piece.line)];
        switch (piece.kind) {
            case PieceKind::Text:
                line += piece.text;
                break;
            case PieceKind::Field:
                line += record.Field(piece.field);
                break;
            case PieceKind::Address:
                line += address;
                break;
        }
    }
    return page;
}

screen::Role LineRole(int page, int line) {
    if (line == 1) return screen::Role::Select;
    if (line <= LastTitleTextLine[static_cast<std::size_t>(page)]) return screen::Role::Title;
    return screen::Role::Normal;
}

}  // namespace

// The short list and the long view both get the street name here, so the access rule is decided in
// one place. Both results have the same width, which keeps the columns to the right of the name in
// place.
std::string DeriveAddressText(const database::HomeRecord& record) {
    if (door::AddressVisible()) return std::string(record.Field(HomeField::streetName));
    return std::string(HiddenAddressText);
}

// The pages are returned, not stored: DrawLongViewPage reads State.currentHomePages, so the caller
// has to assign the result there before drawing. Entry 0 stays empty so that the page number is
// the index.
LongViewPages BuildLongViewPages(const database::HomeRecord& record) {
    const std::string address = DeriveAddressText(record);
    LongViewPages pages;
    pages[1] = ComposePage(Page1Pieces, record, address);
    pages[2] = ComposePage(Page2Pieces, record, address);
    return pages;
}

// The page number is used as an index without a check, so it must be 1 or 2. The text comes from
// the stored pages, not from the record, so a change in address access shows only after the pages
// are built again.
void DrawLongViewPage(int page) {
    const LongViewPage& lines = State.currentHomePages[static_cast<std::size_t>(page)];
    for (int line = 1; line <= LongViewLineCount; ++line) {
        const std::string& text = lines.lines[static_cast<std::size_t>(line)];
        if (text.empty()) continue;
        screen::WriteLineAt(line, 1, text, LineRole(page, line));
    }
}

}  // namespace viewer
