// The main screen's constant texts as screen memory must hold them, written out for the tests
// that compare screens with them.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The main menu's box, rows 1 to 15 from column 50, in code page 437.
inline const std::vector<std::string> MainMenuBox{
    "\xDA" + std::string(7, '\xC4') + "\xC2" + std::string(13, '\xC4') + "\xC2" +
        std::string(7, '\xC4') + "\xBF",
    "\xB3       \xB3  Main Menu  \xB3       \xB3",
    "\xB3       \xC0" + std::string(13, '\xC4') + "\xD9       \xB3",
    "\xB3"
    "Search Database For Matches  \xB3",
    "\xB3"
    "View Homes Found By Search   \xB3",
    "\xB3"
    "Helpful Hints                \xB3",
    "\xB3"
    "Quit To Pick Database Menu   \xB3",
    "\xB3    (Items To Search On)     \xB3",
    "\xB3"
    "Price Range   Lot Size       \xB3",
    "\xB3"
    "City          Lot Descript A \xB3",
    "\xB3"
    "Bedrooms      Lot Descript B \xB3",
    "\xB3"
    "# Of Baths    Heating System \xB3",
    "\xB3"
    "Square Feet   RESERVED       \xB3",
    "\xB3"
    "Garage Size   Clear All Items\xB3",
    "\xC0" + std::string(29, '\xC4') + "\xD9",
};

}  // namespace testsupport
