#pragma once
// Tables of cases run as parameterised tests: each row has a `name` (letters,
// digits and underscores) and its case is named after it, so that one row runs
// alone with --gtest_filter.

#include <string>

namespace testrows {

// The name generator of INSTANTIATE_TEST_SUITE_P.
constexpr auto kRowName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace testrows
