#pragma once

#include <cstdint>
#include <string>

// Number-to-text helpers for display and export. All of them format in the
// C locale, whatever locale the user runs under.

// Decimal digits with "," between groups of three, or "N/A" for 0 or less.
std::string FormatThousands(int value);
std::string FormatThousands(std::int64_t value);
std::string FormatThousands(std::uint64_t value);  // memory sizes
std::string FormatThousands(unsigned int value);

// "%d": a minus sign for negative values, no grouping.
std::string FormatInt(int value);
std::string FormatInt(std::int64_t value);

// "%.2f": two decimals, rounded as the C library rounds, no grouping.
std::string FormatDouble(double value);
