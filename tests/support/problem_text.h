// A problem's text for tests that compare it with a literal: empty when there is no problem.
#pragma once

#include <string>

#include "platform/system/problem.h"

namespace testsupport {

inline std::string ProblemText(const platform::MaybeProblem& problem) {
    return problem ? problem->text : std::string();
}

}  // namespace testsupport
