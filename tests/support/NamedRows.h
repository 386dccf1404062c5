#pragma once
// Tables of cases run as parameterised tests: each row has a `name` and its
// case is named after it (letters and digits kept, every other run of
// characters one "_"), so that one row runs alone with --gtest_filter. A
// test file says `using testrows::PrintTo;` in the namespace of its rows, so
// that gtest prints a row as its name.

#include <cctype>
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
constexpr auto kRowName = [](const auto& info) {
    std::string name;
    for (const char c : std::string_view(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
};

template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

}  // namespace testrows
