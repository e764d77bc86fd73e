// Where each shown field of a home record stands (offset and width in its 1019 bytes), written
// out in the order of the home fields, for tests that check the record's bytes field by field.
#pragma once

namespace testsupport {

struct HomeRecordField {
    const char* name;
    int offset;
    int width;
};

inline constexpr HomeRecordField HomeRecordFields[] = {
    {"mapPage", 9, 3},
    {"mapColumn", 12, 1},
    {"mapRow", 13, 1},
    {"price", 14, 7},
    {"streetNumber", 21, 6},
    {"streetPrefix", 27, 2},
    {"streetName", 29, 20},
    {"city", 49, 20},
    {"gradeSchool", 69, 15},
    {"juniorHigh", 84, 15},
    {"highSchool", 99, 15},
    {"yearBuilt", 114, 4},
    {"styleOfHome", 125, 7},
    {"bedrooms", 132, 2},
    {"garageSize", 134, 1},
    {"garageDescription", 135, 7},
    {"roofDescription", 142, 7},
    {"squareFeet", 150, 5},
    {"lotDescriptionA", 155, 7},
    {"lotDescriptionB", 162, 7},
    {"exteriorDescriptionA", 178, 7},
    {"exteriorDescriptionB", 185, 7},
    {"basementDescriptionA", 197, 7},
    {"basementDescriptionB", 204, 7},
    {"numberOfAcres", 211, 7},
    {"livingRoomDescription", 231, 7},
    {"masterBedDescription", 238, 7},
    {"kitchenDescription", 245, 7},
    {"diningRoomDescription", 259, 7},
    {"familyRoomDescription", 273, 7},
    {"baths", 315, 3},
    {"notes1", 387, 72},
    {"notes2", 459, 72},
    {"notes3", 531, 72},
    {"notes4", 603, 72},
    {"kitchenFeatures1", 675, 7},
    {"kitchenFeatures2", 689, 7},
    {"interiorFeatures1", 738, 7},
    {"interiorFeatures2", 745, 7},
    {"interiorFeatures3", 752, 7},
    {"exteriorFeatures1", 801, 7},
    {"exteriorFeatures2", 815, 7},
    {"heatingSystem", 864, 7},
    {"heatingSystemFuel", 871, 7},
    {"propertyTaxes", 899, 8},
    {"propertyZoning", 935, 8},
    {"lotSize", 943, 20},
};

}  // namespace testsupport
