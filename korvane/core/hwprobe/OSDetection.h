#pragma once

#include <string>
#include <string_view>

// A description of the operating system: the distribution's name from
// os-release and the kernel release, "Debian GNU/Linux 12 (bookworm), Linux
// 6.1.0-18-amd64". Whatever is missing is left out; empty when nothing is
// known.
std::string OSDetection();
std::string OSDetection(const std::string& root);

namespace hwprobe {

// The distribution's display name from the text of an os-release file:
// PRETTY_NAME, else NAME and VERSION; empty when it has neither.
std::string OsReleaseName(std::string_view text);

}  // namespace hwprobe
