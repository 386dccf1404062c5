#pragma once
// Tables of cases run as parameterised tests: each row has a `name` (letters,
// digits and underscores) and its case is named after it, so that one row runs
// alone with --gtest_filter. A test file says `using testrows::PrintTo;` in the
// namespace of its rows, so that gtest prints a row as its name.

#include <ostream>
#include <string>
#include <string_view>

namespace testrows {

template <typename Row>
concept NamedRow = requires(const Row& row)
{
    std::string_view(row.name);
};

// The name generator of INSTANTIATE_TEST_SUITE_P.
constexpr auto kRowName = [](const auto& info) { return std::string(info.param.name); };

template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

}  // namespace testrows
