// Sample listing databases: plausible Oregon homes drawn from small constant word lists with a
// fixed-seed generator of our own (splitmix64), so the files are identical on every machine.
#include "mkdb/sample_listings.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <span>

#include "criteria/choice_tables.h"

namespace mkdb {

using database::HomeField;

namespace {

// splitmix64: small, fast and fully specified, unlike the standard library's distributions.
class Random {
  public:
    // The seed is the whole starting state, so equal seeds give equal sequences. A draw added,
    // dropped or moved anywhere shifts all the values after it and so changes the sample homes.
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        // The step is odd, so the state visits all 64-bit values before it repeats, and a seed of
        // 0 works like any other.
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        // Shifts and multiplications spread each state bit over the result. Unsigned overflow
        // wraps by definition, so the arithmetic gives the same value everywhere.
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A number from 0 to count - 1.
    int Below(int count) { return static_cast<int>(Next() % static_cast<std::uint64_t>(count)); }
    // Both ends are included: Between(1, 4) is 1 plus 0 to 3. `low` must not be above `high`, or
    // Below could be asked to divide by zero.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // Below(100) gives 0 to 99, so Percent(30) holds for the 30 values 0 to 29.
    bool Percent(int percent) { return Below(100) < percent; }

  private:
    std::uint64_t state_;
};

// Word lists are texts of words separated by '|'; an empty word stands for a blank field. A
// word listed twice is drawn twice as often.
constexpr char Separator = '|';

// One more than the separators, so an empty list still has one item, the empty word, and Pick
// never asks for a number below 0. "|NE|SE|SW" has four items, the first of them blank.
int ItemCount(std::string_view list) {
    return 1 + static_cast<int>(std::count(list.begin(), list.end(), Separator));
}

// Cuts off `index` words with their separators, then returns what stands before the next one.
// `index` must be less than ItemCount. The result is a view into `list`, not a copy.
std::string_view Item(std::string_view list, int index) {
    for (; index > 0; --index) list.remove_prefix(list.find(Separator) + 1);
    return list.substr(0, list.find(Separator));
}

// Text that does not start with a number gives 0, because from_chars then leaves `value` alone.
int NumberOf(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Takes one draw, even from a list of one item, so blank lists still move the generator on.
std::string_view Pick(std::string_view list, Random& random) {
    return Item(list, random.Below(ItemCount(list)));
}

// A word of `list` that is not `other` (lists used this way hold at least two words).
std::string_view PickOther(std::string_view list, std::string_view other, Random& random) {
    // Drawing again keeps the relative odds of the other words. Words are compared by their text,
    // so a list holding one word twice would never leave the loop.
    std::string_view word = Pick(list, random);
    while (word == other) word = Pick(list, random);
    return word;
}

// The order matters: WordsOf uses the value as an index into WordsBySetting.
enum class Setting { City, Suburb, Rural };

// What is particular to one area. Blank streets and high schools have a fallback, while a blank
// prefix list gives homes without a prefix.
struct AreaProfile {
    std::string_view label;  // AreaChoices label
    Setting setting;
    // Repeating a city weights it: "Gresham|Gresham|Troutdale|Sandy" puts about half the homes in
    // Gresham.
    std::string_view cities;
    std::string_view prefixes;     // street prefixes ("" item: none)
    std::string_view streets;      // empty: the setting's streets
    std::string_view highSchools;  // empty: the high school carries the city's name
    // The asking price for a square foot is drawn between these two, both included, before any
    // doubling for a showplace.
    int dollarsPerFootLow;
    int dollarsPerFootHigh;
    int mapPageLow;  // 0: outside the map book
};

// The names carry no direction; PlaceAddress stores that in its own field from the area's
// prefixes.
constexpr std::string_view NorthStreets =
    "Lombard St|Killingsworth St|Willamette Blvd|Portsmouth Ave|Denver Ave|Interstate Ave|"
    "Rosa Parks Way|Ainsworth St|Houghton St|Wall Ave";
constexpr std::string_view NortheastStreets =
    "Alberta St|Fremont St|Knott St|Tillamook St|Halsey St|Klickitat St|Going St|Siskiyou St|"
    "Mason St|Thompson St|Hancock St|Skidmore St";
constexpr std::string_view SoutheastStreets =
    "Hawthorne Blvd|Belmont St|Division St|Clinton St|Woodstock Blvd|Tacoma St|Lincoln St|"
    "Harrison St|Salmon St|Yamhill St|Taylor St|Brooklyn St";
constexpr std::string_view WestStreets =
    "Vista Ave|Patton Rd|Terwilliger Blvd|Capitol Hwy|Dosch Rd|Hamilton St|Boundary St|"
    "Multnomah Blvd|Hewett Blvd|Canby St|Custer St|Spring Garden St";
constexpr std::string_view NorthwestStreets =
    "Cornell Rd|Johnson St|Overton St|Thurman St|Savier St|Lovejoy St|Skyline Blvd|Westover Rd|"
    "Aspen Ave|Marshall St|Raleigh St";

constexpr std::array<AreaProfile, 17> AreaProfiles{{
    {"121", Setting::Rural,
     "Astoria|Seaside|Cannon Beach|Tillamook|Lincoln City|Depoe Bay|Newport|Waldport|Florence", "",
     "", "", 50, 120, 0},
    {"123", Setting::Rural, "Welches|Zigzag|Rhododendron|Brightwood|Government Camp|Wemme", "", "",
     "Sandy", 45, 100, 0},
    {"124", Setting::Rural, "Bend|Redmond|Sisters|Sunriver|La Pine|Prineville|Madras", "", "", "",
     45, 110, 0},
    {"141", Setting::City, "Portland", "N", NorthStreets, "Roosevelt|Jefferson", 40, 80, 536},
    {"142", Setting::City, "Portland", "NE", NortheastStreets, "Grant|Madison|Jefferson", 50, 110,
     596},
    {"143", Setting::City, "Portland", "SE", SoutheastStreets, "Cleveland|Franklin|Marshall", 45,
     100, 626},
    {"144", Setting::Suburb, "Gresham|Gresham|Troutdale|Sandy", "|NE|SE|SW", "",
     "Gresham|Barlow|Reynolds", 45, 85, 598},
    {"145", Setting::Suburb, "Milwaukie|Oak Grove|Gladstone|Happy Valley|Clackamas|Portland", "|SE",
     "", "Milwaukie|Rex Putnam|Clackamas|Gladstone", 50, 90, 656},
    {"146", Setting::Suburb, "Oregon City|Oregon City|Beavercreek", "|S", "", "Oregon City", 50, 90,
     717},
    {"147", Setting::Suburb, "Lake Oswego|West Linn", "", "", "Lake Oswego|Lakeridge|West Linn", 90,
     200, 656},
    {"148", Setting::City, "Portland", "SW", WestStreets, "Wilson|Lincoln", 80, 180, 626},
    {"149", Setting::City, "Portland", "NW", NorthwestStreets, "Lincoln", 80, 200, 596},
    {"150", Setting::Suburb, "Beaverton|Beaverton|Aloha", "|SW|NW", "", "Beaverton|Sunset|Aloha",
     55, 100, 624},
    {"151", Setting::Suburb, "Tigard|Tualatin|Sherwood|Wilsonville", "|SW", "",
     "Tigard|Tualatin|Sherwood|Wilsonville", 60, 120, 655},
    {"152", Setting::Suburb, "Hillsboro|Hillsboro|Forest Grove|Cornelius", "|NE|SE|NW|SW", "",
     "Hillsboro|Glencoe|Forest Grove", 50, 90, 593},
    {"155", Setting::Rural, "St Helens|Scappoose|Rainier|Clatskanie|Vernonia|Columbia City", "", "",
     "", 40, 75, 0},
    {"156", Setting::Rural, "McMinnville|Newberg|Dundee|Lafayette|Carlton|Yamhill|Sheridan|Amity",
     "", "", "", 45, 90, 0},
}};

// Words by setting: index 0 city, 1 suburb, 2 rural.
struct SettingWords {
    // Blank for the city setting, because all city areas above bring streets of their own. A new
    // city area without them would get homes with no street name.
    std::string_view streets;
    std::string_view styles;
    std::string_view basements;
    // PlaceLotDescriptions also looks these words up for the index, so they must match the table's
    // labels exactly.
    std::string_view lotDescriptions;  // labels of LotDescriptionChoices
    std::string_view zoning;
    std::string_view locationNotes;
    // The earliest year built; PlaceStructure draws from here to 1993.
    int firstYear;
};

// The entries must stand in the order of Setting. Doubled words are weights: "Bungalo" fills two
// of the ten city styles, so about one city home in five has it.
constexpr std::array<SettingWords, 3> WordsBySetting{{
    {"", "Bungalo|Bungalo|OldPort|Tudor|2Story|Ranch|Cape|Daylite|Victorn|Colonl",
     "Full|Full|Partial|Unfin|Finishd|Daylite",
     "Busline|Busline|Corner|Level|Level|Trees|Trees|View|Sloped|Private|Culdsac",
     "R5|R5|R5|R2.5|R7|R10|R2|R1",
     "Walk to shops, restaurants and parks; easy commute downtown.|"
     "Close to bus lines, schools and the neighborhood library.|"
     "Minutes to downtown and the freeway, yet on a quiet street.|"
     "Established neighborhood of well kept older homes and big trees.|"
     "A few blocks to the park, the pool and the community center.",
     1905},
    {"Main St|Oak St|Maple Ave|Cedar Ln|Elm St|Pine St|Hemlock Dr|Fir Ct|Madrona Way|Alder St|"
     "Vine Maple Dr|Hawthorne Ct|Meadow Ln|Ridge Rd|Highland Dr|Evergreen Pkwy|Sunset Dr|"
     "Willow Ct|Spruce St|Laurel St|Jenkins Rd|Walker Rd|Murray Blvd|Hall Blvd|Johnson Creek Blvd",
     "Ranch|Ranch|2Story|2Story|SplitLv|Tri-Lvl|Contemp|Daylite|Colonl|Cape",
     "Crawl|Crawl|Partial|Full|Daylite|Finishd",
     "Culdsac|Corner|Level|Level|Trees|View|Sloped|Private|Golfcse|Busline|Wooded|Hilly|LakeFrn",
     "R-7|R-7|R-10|R-5|SFR|R-4.5|R-15|RS-1",
     "Close to schools, shopping and parks; easy freeway access.|"
     "Quiet cul-de-sac neighborhood with sidewalks and street lights.|"
     "Walk to the grade school, the park and the new shopping center.|"
     "Popular subdivision with mature landscaping and friendly neighbors.|"
     "Short drive to the Sunset Highway, I-5 and I-205.",
     1950},
    {"Hwy 26|Fish Hatchery Rd|Hidden Valley Rd|Creek Rd|Mountain View Dr|Ocean View Dr|"
     "Beach Loop Rd|River Rd|Timber Ln|Old Mill Rd|Canyon Rd|Elk Horn Rd|Bear Creek Rd|"
     "Pioneer Rd|Quail Run|Orchard Ln|Butte View Rd|Hilltop Rd|Deer Trail|Main St",
     "Ranch|Ranch|Farm|2Story|Cabin|A-Frame|Contemp|Manufac|Daylite|Chalet",
     "Crawl|Crawl|None|Partial|Full|Unfin",
     "Wooded|Wooded|Seclded|Private|View|View|Trees|Hilly|Level|Sloped|RiverFn|Waterfn|LakeFrn|"
     "Golfcse",
     "EFU|RR-5|RR-2|RR-10|AF-20|F-2|RR-1|R-1",
     "Peaceful country living only minutes from town.|"
     "Year-round creek, good well, room for horses and a big garden.|"
     "Great getaway or full-time home, close to fishing, hiking and skiing.|"
     "Paved road access, power and phone at the property, good septic.|"
     "Quiet small-town setting, walk to the post office and the market.",
     1925},
}};

constexpr std::string_view GradeSchools =
    "Abernethy|Alameda|Buckman|Chapman|Duniway|Llewellyn|Glencoe|Sabin|Rigler|Vernon|Ainsworth|"
    "Bridlemile|Oak Creek|Cedar Park|Hazelbrook|Mt View|Cascade|Sunset|Hillside|Meadow Park|"
    "Evergreen|Jackson|Lincoln|Washington";
constexpr std::string_view JuniorHighs =
    "Beaumont|Hosford|Sellwood|West Sylvan|Ockley Green|Gregory Hts|Lane|Mt Tabor|Whitford|"
    "Twality|Cedar Park|Meadow Park|Evergreen|Rowe|Gardiner|Ogden|Central|Clear Creek";
// "Comp" holds three of the eight places, so it covers about three roofs in eight.
constexpr std::string_view Roofs = "Comp|Comp|Comp|CedrShk|Shake|Tile|Metal|BuiltUp";
constexpr std::string_view Exteriors =
    "Wood|Cedar|Vinyl|Brick|Stucco|Alum|T1-11|Lap|Shingle|Masonry";
constexpr std::string_view GarageKinds = "Attachd|Attachd|Attachd|Detachd|Tuck-Un|Bsmt";
constexpr std::string_view LivingRooms = "Firepl|Hrdwood|W/W Cpt|Vaulted|Formal|Bay Wnd";
constexpr std::string_view MasterBedrooms = "Bath|W/I Cls|Suite|Hrdwood|W/W Cpt";
constexpr std::string_view Kitchens = "Eating|Nook|Island|Pantry|Remodel|Galley";
constexpr std::string_view DiningRooms = "Formal|BuiltIn|Hrdwood|Slider|Vaulted";
// The list opens with a separator, so one draw in six leaves the family room blank.
constexpr std::string_view FamilyRooms = "|Firepl|Rec Rm|Vaulted|Den|Slider";
constexpr std::string_view KitchenFeatures =
    "Dishwsh|Disposl|Range|Microwv|FrstFre|Cooktop|Trash C|Pantry";
// PlaceFeatures picks up to three different words from this list, so it must never hold fewer than
// three.
constexpr std::string_view InteriorFeatures =
    "Firepl|Skylite|Hrdwood|W/W Cpt|Vaulted|Wetbar|Jetted|Cbl TV|Wdstove|Sec Sys";
constexpr std::string_view ExteriorFeatures =
    "Deck|Patio|Fenced|Sprinkl|RV Pkg|Pool|Shop|Porch|Garden|Hot Tub";
// Labels of FinancingChoices.
constexpr std::string_view Financing =
    "Conv|Conv|Conv|Cash|Cash|FHA|VA|Cntract|Owner|Assmp|Trade|Call-AG|Low-Inc|SGI|Blind|Other";

// Heat fuel (a HeatChoices label, listed `weight` times over) and the systems it goes with.
struct HeatKind {
    std::string_view fuel;
    // A share of the total, not a percentage: the weights below add up to 96, so gas heats 35
    // homes in 96, about 36%.
    int weight;
    // Kept with the fuel so that PlaceHeat cannot pair a fuel with a system that does not belong
    // to it.
    std::string_view systems;
};
constexpr std::array<HeatKind, 8> HeatKinds{{
    {"Elect", 30, "Basebrd|HeatPmp|Zonal|Radiant|Forced"},
    {"Gas", 35, "Forced|Radiant|Wall"},
    {"Oil", 15, "Forced|Radiant"},
    {"Solar", 1, "Passive|Active"},
    {"Wood", 6, "Stove|Firepl"},
    {"Propane", 6, "Forced|Wall"},
    {"Other", 2, "Other"},
    {"None", 1, "None"},
}};

// Bedrooms 1 to 6 with their weights.
constexpr std::array<int, 6> BedroomWeights{5, 20, 40, 25, 8, 2};
// Garage sizes 0 to 4 with their weights.
constexpr std::array<int, 5> GarageWeights{10, 25, 50, 12, 3};

constexpr std::string_view OpeningNotes =
    "Charming older home on a quiet tree-lined street, lovingly cared for.|"
    "Spacious family home with room to grow in a great neighborhood.|"
    "Move-in ready! Fresh paint inside and out, new carpet throughout.|"
    "Well built home with classic details, hardwood floors and built-ins.|"
    "Immaculate home shows pride of ownership, beautifully landscaped yard.|"
    "Affordable starter home, perfect for first-time buyers or investors.|"
    "Custom built home with quality construction and an open floor plan.|"
    "Light and bright with vaulted ceilings and lots of windows.|"
    "Handyman special priced to sell, needs some TLC but has good bones.|"
    "Private setting with mature trees, peaceful and quiet yet close in.";
constexpr std::string_view FeatureNotes =
    "Remodeled kitchen with new cabinets, counters and appliances.|"
    "Large family room with fireplace opens to a deck and fenced yard.|"
    "Master suite with walk-in closet and private bath.|"
    "Basement has plenty of storage and could be finished for a rec room.|"
    "New roof in 1991, updated electrical and plumbing, insulated windows.|"
    "Big back yard with garden space, fruit trees and a storage shed.|"
    "Formal living and dining rooms plus a cozy eating nook in the kitchen.|"
    "Oversized garage with a workshop area and RV parking beside the house.|"
    "Hardwood floors under the carpet in the living and dining rooms.|"
    "Heat pump and a new water heater keep the utility bills low.";
// The two separators at the end add two empty items to the six texts, so about a quarter of the
// homes have no terms note.
constexpr std::string_view TermsNotes =
    "Seller motivated, bring all offers. Call the listing office to show.|"
    "Owner will carry a contract with a good down payment.|"
    "Appointment only please, 24 hour notice. Tenant occupied.|"
    "Priced below appraisal for a quick sale.|"
    "Easy to show, vacant, quick possession.|"
    "FHA and VA terms welcome.||";

// PlacePrice holds the asking price between these two, both included.
constexpr int LowestPrice = 50000;
constexpr int HighestPrice = 1500000;

// Rolls below the sum of the weights, then takes weights off until the rest falls inside one. With
// the garage weights 10, 25, 50, 12 and 3, a roll of 40 becomes 30, then 5, which is below 50, so
// the index is 2. The roll starts below the sum, so the index stays in range; the sum must be
// above 0.
int PickWeighted(std::span<const int> weights, Random& random) {
    int total = 0;
    for (int weight : weights) total += weight;
    int roll = random.Below(total);
    int index = 0;
    while (roll >= weights[index]) roll -= weights[index++];
    return index;
}

const HeatKind& PickHeat(Random& random) {
    std::array<int, HeatKinds.size()> weights{};
    // Keeps the order of HeatKinds, so the index drawn from the weights also fits the table. The
    // reference returned points into that constant table.
    std::transform(HeatKinds.begin(), HeatKinds.end(), weights.begin(),
                   [](const HeatKind& kind) { return kind.weight; });
    return HeatKinds[PickWeighted(weights, random)];
}

// The index part of a home holds stored codes while its fields hold words; StoredCode turns the
// position in the table into the code.
std::int16_t CodeOf(const criteria::ChoiceTable& table, std::string_view label) {
    return static_cast<std::int16_t>(criteria::StoredCode(table.FindEntry(label)));
}

// "1234.56" from a number of hundredths.
std::string Hundredths(long long value) {
    // Cents below 10 need a zero in front: 1205 gives "12.05" and 1250 gives "12.50". Meant for
    // values of zero or more.
    const long long cents = value % 100;
    return std::to_string(value / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

// "7,250" from 7250.
std::string WithThousands(int value) {
    std::string digits = std::to_string(value);
    // Starts at the right so that earlier insertions do not move later positions; numbers of up to
    // three digits stay as they are.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return digits;
}

const AreaProfile& ProfileOf(std::string_view label) {
    // The label must have a row in AreaProfiles, because the result of the search is used
    // directly. An area that a sample may list therefore needs a row there.
    return *std::find_if(AreaProfiles.begin(), AreaProfiles.end(),
                         [&](const AreaProfile& profile) { return profile.label == label; });
}

const SettingWords& WordsOf(const AreaProfile& profile) {
    return WordsBySetting[static_cast<int>(profile.setting)];
}

// Builds one home in `home_`, setting the text fields and the matching index values from the same
// draws so that the two agree. The generator is shared, so the next maker carries on where this
// one stopped.
class HomeMaker {
  public:
    HomeMaker(const AreaProfile& profile, Random& random)
        : profile_(profile), words_(WordsOf(profile)), random_(random) {}

    // The order is part of the result. PlaceSchools reads the city set by PlaceAddress, and
    // PlacePrice needs the square feet from PlaceStructure and the acres from PlaceLot. Even steps
    // that do not depend on each other share the generator, so swapping them changes the homes a
    // seed gives.
    ListingHome Make() {
        PlaceArea();
        PlaceAddress();
        PlaceSchools();
        PlaceStructure();
        PlaceRooms();
        PlaceLot();
        PlaceHeat();
        PlacePrice();
        PlaceFinancing();
        PlaceNotes();
        return home_;
    }

  private:
    void Set(HomeField field, std::string_view value) { home_[field] = value; }

    void PlaceArea() {
        // Set before the early return, so homes outside the map book still carry their area; their
        // three map fields are left unset.
        home_.index.area = CodeOf(criteria::AreaChoices, profile_.label);
        if (profile_.mapPageLow == 0) return;
        // Adds 0 to 59 to the area's first page: 536 gives pages 536 to 595.
        Set(HomeField::mapPage, std::to_string(profile_.mapPageLow + random_.Below(60)));
        // Columns run from A to J and, below, rows from 1 to 7.
        Set(HomeField::mapColumn, std::string(1, static_cast<char>('A' + random_.Below(10))));
        Set(HomeField::mapRow, std::to_string(1 + random_.Below(7)));
    }

    void PlaceAddress() {
        // The highest house number grows from city to suburb to country; the lowest is 100 in all
        // three.
        const int highest = profile_.setting == Setting::City     ? 12999
                            : profile_.setting == Setting::Suburb ? 29999
                                                                  : 69999;
        const std::string_view streets =
            profile_.streets.empty() ? words_.streets : profile_.streets;
        Set(HomeField::streetNumber, std::to_string(random_.Between(100, highest)));
        Set(HomeField::streetPrefix, Pick(profile_.prefixes, random_));
        Set(HomeField::streetName, Pick(streets, random_));
        Set(HomeField::city, Pick(profile_.cities, random_));
    }

    void PlaceSchools() {
        Set(HomeField::gradeSchool, Pick(GradeSchools, random_));
        Set(HomeField::juniorHigh, Pick(JuniorHighs, random_));
        // Read back from the home, not drawn again, so that a school named after the city matches
        // the address.
        const std::string_view city = home_[HomeField::city];
        // Cuts a city's name to 15 characters; the longest that now gets here, "Columbia City",
        // has 13.
        Set(HomeField::highSchool, profile_.highSchools.empty()
                                       ? city.substr(0, 15)
                                       : Pick(profile_.highSchools, random_));
    }

    void PlaceStructure() {
        // PickWeighted counts from 0, so index 2, the heaviest weight, means three bedrooms.
        const int bedrooms = 1 + PickWeighted(BedroomWeights, random_);
        // Counted in half baths to stay in whole numbers. Three bedrooms give 2 plus 0 to 3
        // halves, so 1 to 2.5 baths; six give at most 6 + 3 = 9 halves, which is the cap of 4.5.
        const int bathHalves = std::min(9, 2 * std::max(1, bedrooms / 2) + random_.Below(4));
        // Three bedrooms at 500 each with 250 extra come to 300 + 1500 + 250 = 2050 square feet.
        // The upper limit of 6000 also keeps the value within the 16 bits of the index.
        const int squareFeet =
            std::clamp(300 + bedrooms * random_.Between(300, 700) + random_.Below(800), 600, 6000);
        Set(HomeField::yearBuilt, std::to_string(random_.Between(words_.firstYear, 1993)));
        Set(HomeField::styleOfHome, Pick(words_.styles, random_));
        Set(HomeField::bedrooms, std::to_string(bedrooms));
        // Five halves become 250 hundredths, "2.50", cut to "2.5". Three characters are enough
        // because the cap above keeps the baths below 10.
        Set(HomeField::baths, Hundredths(bathHalves * 50LL).substr(0, 3));
        Set(HomeField::squareFeet, std::to_string(squareFeet));
        Set(HomeField::roofDescription, Pick(Roofs, random_));
        home_.index.bedrooms = static_cast<std::int16_t>(bedrooms);
        // Takes the number itself, not the text, so that the index agrees with the field shown.
        home_.index.baths = BathsIndexValue(bathHalves / 2.0);
        home_.index.squareFeet = static_cast<std::int16_t>(squareFeet);
        PlaceGarage();
    }

    void PlaceGarage() {
        const int garage = PickWeighted(GarageWeights, random_);
        Set(HomeField::garageSize, std::to_string(garage));
        // A home without a garage has a carport in 30 cases of 100; the draw for it is made just
        // for those homes.
        Set(HomeField::garageDescription,
            garage > 0 ? Pick(GarageKinds, random_) : (random_.Percent(30) ? "Carport" : "None"));
        home_.index.garageSize = static_cast<std::int16_t>(garage);
    }

    void PlaceRooms() {
        // Kept in a variable, like the basement below, so that a second description can be drawn
        // to differ from it.
        const std::string_view exterior = Pick(Exteriors, random_);
        const std::string_view basement = Pick(words_.basements, random_);
        Set(HomeField::exteriorDescriptionA, exterior);
        if (random_.Percent(40))
            Set(HomeField::exteriorDescriptionB, PickOther(Exteriors, exterior, random_));
        Set(HomeField::basementDescriptionA, basement);
        if (random_.Percent(30)) {
            Set(HomeField::basementDescriptionB, PickOther(words_.basements, basement, random_));
        }
        Set(HomeField::livingRoomDescription, Pick(LivingRooms, random_));
        Set(HomeField::masterBedDescription, Pick(MasterBedrooms, random_));
        Set(HomeField::kitchenDescription, Pick(Kitchens, random_));
        Set(HomeField::diningRoomDescription, Pick(DiningRooms, random_));
        Set(HomeField::familyRoomDescription, Pick(FamilyRooms, random_));
        // Fields of one group are listed in order, because PlaceFeatures fills from the front.
        PlaceFeatures({HomeField::kitchenFeatures1, HomeField::kitchenFeatures2}, KitchenFeatures);
        PlaceFeatures({HomeField::interiorFeatures1, HomeField::interiorFeatures2,
                       HomeField::interiorFeatures3},
                      InteriorFeatures);
        PlaceFeatures({HomeField::exteriorFeatures1, HomeField::exteriorFeatures2},
                      ExteriorFeatures);
    }

    // Fills the first one or more of `fields` with different words of `list`.
    void PlaceFeatures(std::initializer_list<HomeField> fields, std::string_view list) {
        // Decides how many fields to fill, at least one. With three fields and a count of 2, the
        // third is left unset.
        const int count = random_.Between(1, static_cast<int>(fields.size()));
        std::vector<std::string_view> chosen;
        for (HomeField field : fields) {
            if (static_cast<int>(chosen.size()) == count) break;
            std::string_view word = Pick(list, random_);
            // Draws again until the word is new to this home. The list needs at least as many
            // different words as there are fields, or this would not end.
            while (std::find(chosen.begin(), chosen.end(), word) != chosen.end()) {
                word = Pick(list, random_);
            }
            chosen.push_back(word);
            Set(field, word);
        }
    }

    // One lot in the three forms needed: square feet for the index code, hundredths of an acre for
    // the acres field and the price, and the text for display.
    struct Lot {
        int squareFeet;
        long long acreHundredths;
        std::string text;  // as the lotSize field shows it
    };

    void PlaceLot() {
        const Lot lot = PickLot();
        // Raises a tiny lot to 0.01 acre, since the division in SquareFootLot drops fractions.
        // Kept as a member because PlacePrice uses it later.
        acreHundredths_ = std::max(1LL, lot.acreHundredths);
        Set(HomeField::numberOfAcres, Hundredths(acreHundredths_));
        Set(HomeField::lotSize, lot.text);
        Set(HomeField::propertyZoning, Pick(words_.zoning, random_));
        // Coded from square feet for all kinds of lot, including those whose text is in acres.
        home_.index.lotSize = LotSizeCode(lot.squareFeet);
        PlaceLotDescriptions();
    }

    static Lot SquareFootLot(int squareFeet, std::string text) {
        // Multiplies before dividing so that whole-number division keeps the hundredths: 5,000
        // square feet at 43,560 to the acre gives 11, for 0.11 acre.
        return {squareFeet, 100LL * squareFeet / SquareFeetPerAcre, std::move(text)};
    }

    // City lots are frontage by depth; elsewhere mostly lots of some square feet, with acreage
    // now and then in the suburbs and usually in the country.
    Lot PickLot() {
        if (profile_.setting == Setting::City) {
            // 50 holds three of the twelve places and a depth of 100 three of nine, which makes
            // "50 x 100", or 5,000 square feet, the likeliest lot.
            const std::string_view frontage = Pick("25|33|40|45|50|50|50|60|66|75|80|100", random_);
            const std::string_view depth = Pick("80|90|100|100|100|110|120|125|150", random_);
            return SquareFootLot(NumberOf(frontage) * NumberOf(depth),
                                 std::string(frontage) + " x " + std::string(depth));
        }
        // The share of lots given in acres: 12 in 100 in the suburbs, 85 in the country.
        const int acrePercent = profile_.setting == Setting::Suburb ? 12 : 85;
        if (!random_.Percent(acrePercent)) {
            // Steps of 50 from 4,000 to 20,000 square feet.
            const int squareFeet = 50 * random_.Between(80, 400);
            return SquareFootLot(squareFeet, WithThousands(squareFeet) + " SqFt");
        }
        // Four times in five the upper limit is 5 acres, otherwise 40; the lower one is half an
        // acre in both cases.
        const int hundredths = random_.Between(50, random_.Percent(80) ? 500 : 4000);
        // 250 hundredths become 108,900 square feet and the text "2.50 Acres".
        return {static_cast<int>(1LL * hundredths * SquareFeetPerAcre / 100), hundredths,
                Hundredths(hundredths) + " Acres"};
    }

    void PlaceLotDescriptions() {
        const std::string_view list = words_.lotDescriptions;
        // One home in ten gets no lot description. The second is tried only after a first, so
        // about half of all homes (55% of 90%) have both.
        if (!random_.Percent(90)) return;
        const std::string_view first = Pick(list, random_);
        Set(HomeField::lotDescriptionA, first);
        home_.index.lotDescriptionA = CodeOf(criteria::LotDescriptionChoices, first);
        if (!random_.Percent(55)) return;
        // Must differ from the first, so the two index codes come from different words.
        const std::string_view second = PickOther(list, first, random_);
        Set(HomeField::lotDescriptionB, second);
        home_.index.lotDescriptionB = CodeOf(criteria::LotDescriptionChoices, second);
    }

    void PlaceHeat() {
        // The fuel is drawn first and the system from that fuel's own list.
        const HeatKind& heat = PickHeat(random_);
        Set(HomeField::heatingSystem, Pick(heat.systems, random_));
        Set(HomeField::heatingSystemFuel, heat.fuel);
        home_.index.heatType = CodeOf(criteria::HeatChoices, heat.fuel);
    }

    void PlacePrice() {
        // Four homes in a hundred cost twice as much a square foot.
        const int luxury = random_.Percent(4) ? 2 : 1;  // now and then a showplace
        const int perFoot =
            luxury * random_.Between(profile_.dollarsPerFootLow, profile_.dollarsPerFootHigh);
        // Adds 60 dollars for each hundredth of an acre, 6,000 an acre. 2,050 square feet at 70
        // dollars on 0.11 acre come to 143,500 + 660 = 144,160.
        const long long raw = 1LL * home_.index.squareFeet * perFoot + 60LL * acreHundredths_;
        // Six prices in ten end in 900, the others are rounded down to a multiple of 500: 144,160
        // becomes 144,900 or 144,000.
        const long long rounded =
            random_.Percent(60) ? (raw / 1000 + 1) * 1000 - 100 : raw / 500 * 500;
        // The limits are applied after the rounding, so a cheap home costs exactly 50,000, not a
        // figure ending in 900.
        const int price =
            static_cast<int>(std::clamp<long long>(rounded, LowestPrice, HighestPrice));
        // 110 to 190 hundredths of a percent. Price times rate over 100 is the tax in cents:
        // 144,900 at 150 gives 217,350, shown as "2173.50".
        const int taxBasisPoints = random_.Between(110, 190);
        Set(HomeField::price, std::to_string(price));
        Set(HomeField::propertyTaxes, Hundredths(1LL * price * taxBasisPoints / 100));
        home_.index.price = price;
    }

    void PlaceFinancing() {
        const int count = random_.Between(1, 4);
        // Pointers let the loop fill the four separate index members by number. Members past
        // `count` keep the value they had in a new home.
        std::array<std::int16_t*, 4> codes{&home_.index.financing1, &home_.index.financing2,
                                           &home_.index.financing3, &home_.index.financing4};
        for (int i = 0; i < count; ++i) {
            // Compares with the codes already placed, not the whole array, and draws again on a
            // match. This is needed because "Conv" and "Cash" stand in the list more than once.
            std::int16_t code = CodeOf(criteria::FinancingChoices, Pick(Financing, random_));
            while (std::find_if(codes.begin(), codes.begin() + i, [&](const std::int16_t* taken) {
                       return *taken == code;
                   }) != codes.begin() + i) {
                code = CodeOf(criteria::FinancingChoices, Pick(Financing, random_));
            }
            *codes[i] = code;
        }
    }

    void PlaceNotes() {
        Set(HomeField::notes1, Pick(OpeningNotes, random_));
        Set(HomeField::notes2, Pick(FeatureNotes, random_));
        Set(HomeField::notes3, Pick(words_.locationNotes, random_));
        // May come out blank, as the list has empty items at its end.
        Set(HomeField::notes4, Pick(TermsNotes, random_));
    }

    // The maker holds references, so the profile and the generator must outlive it;
    // MakeSampleHomes keeps both alive while Make runs.
    const AreaProfile& profile_;
    const SettingWords& words_;
    Random& random_;
    ListingHome home_;
    // Written by PlaceLot and read by PlacePrice; still 0 before that.
    long long acreHundredths_ = 0;
};

}  // namespace

std::vector<ListingHome> MakeSampleHomes(const SampleDatabase& database) {
    // One generator serves the whole database, so the homes differ from each other although there
    // is a single seed.
    Random random(database.seed);
    std::vector<ListingHome> homes;
    // The count must not be negative, because the cast would turn it into a huge size.
    homes.reserve(static_cast<std::size_t>(database.homes));
    for (int i = 0; i < database.homes; ++i) {
        // The area is the first draw for a home, and a label listed twice in `areas` comes up
        // twice as often.
        const AreaProfile& profile = ProfileOf(Pick(database.areas, random));
        // A new maker for each home starts from an empty one, so no field carries over. The count
        // does not affect the draws: 100 homes are the first 100 of 200 with the same seed and
        // areas.
        homes.push_back(HomeMaker(profile, random).Make());
    }
    return homes;
}

ListingHeader SampleHeader(const SampleDatabase& database) {
    return ListingHeader{std::string(database.requesterName), std::string(database.description),
                         std::nullopt};
}

bool WriteSampleDatabase(const std::string& directory, const SampleDatabase& database) {
    return WriteListingDatabase(directory, std::string(database.name), SampleHeader(database),
                                MakeSampleHomes(database));
}

bool WriteSampleDatabases(const std::string& directory) {
    // Stops at the first database that fails, so those after it are not written and those before
    // it stay.
    return std::all_of(
        SampleDatabases.begin(), SampleDatabases.end(),
        [&](const SampleDatabase& database) { return WriteSampleDatabase(directory, database); });
}

}  // namespace mkdb
