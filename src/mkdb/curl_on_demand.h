// libcurl, loaded by the builder only when a feed is fetched (see curl_on_demand.cpp).
#pragma once

#include "platform/system/problem.h"

namespace mkdb {

// None when libcurl is loaded (loading it if it was not yet); otherwise why it cannot be (the
// loader's kind, Missing when it gives none).
platform::MaybeProblem CurlLoadProblem();

}  // namespace mkdb
