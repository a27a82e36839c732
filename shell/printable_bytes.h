// Bytes of a file as a message may show them on a terminal. A damaged or
// hostile file's line is echoed when it is refused; as it stands it could
// hold escape sequences that the terminal acts on, a zero byte that cuts
// the message short, or megabytes on one line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Printable ASCII as it is (a backslash doubled), every other byte as \xHH;
// past the first `most` bytes, "..." in place of the rest.
inline constexpr std::size_t MostBytesShown = 40;
std::string PrintableBytes(std::string_view bytes, std::size_t most = MostBytesShown);
