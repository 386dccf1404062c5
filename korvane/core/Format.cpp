#include "Format.h"

#include <charconv>
#include <system_error>

namespace {

// std::to_chars never consults the locale, unlike printf's family.
template <typename T>
std::string Decimal(T value)
{
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

std::string Grouped(std::string digits)
{
    std::string result;
    result.reserve(digits.size() + digits.size() / 3);
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    result.append(digits, 0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3) {
        result += ',';
        result.append(digits, i, 3);
    }
    return result;
}

}  // namespace

std::string FormatThousands(int value)
{
    return FormatThousands(static_cast<std::int64_t>(value));
}

std::string FormatThousands(unsigned int value)
{
    return FormatThousands(static_cast<std::uint64_t>(value));
}

std::string FormatThousands(std::int64_t value)
{
    if (value <= 0)
        return "N/A";
    return Grouped(Decimal(value));
}

std::string FormatThousands(std::uint64_t value)
{
    if (value == 0)
        return "N/A";
    return Grouped(Decimal(value));
}

std::string FormatInt(int value)
{
    return Decimal(value);
}

std::string FormatInt(std::int64_t value)
{
    return Decimal(value);
}

std::string FormatDouble(double value)
{
    // to_chars with a precision rounds the exact binary value to nearest,
    // exactly as "%.2f" does in the C library, and writes '.' always.
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    if (ec != std::errc())
        return std::string();
    return std::string(buf, end);
}
