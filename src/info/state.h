// The info subsystem's state in one place: the site texts of this run, as shown. One assignment
// (State = {}) sets it afresh; LoadSiteTexts fills it.
#pragma once

#include <array>
#include <string>

#include "info/site_texts.h"

namespace info {

struct InfoState {
    std::array<std::string, static_cast<int>(SiteText::Count)> siteTexts;
};

inline InfoState State;

}  // namespace info
