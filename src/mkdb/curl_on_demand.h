// libcurl, loaded by the builder only when a feed is fetched (see curl_on_demand.cpp).
#pragma once

#include <string>

namespace mkdb {

// Empty when libcurl is loaded (loading it if it was not yet); otherwise why it cannot be.
std::string CurlLoadProblem();

}  // namespace mkdb
