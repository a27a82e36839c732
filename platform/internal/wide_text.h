// UTF-8 and the UTF-16 of Windows' wide calls, for the Windows files of the
// platform (and the Windows tests).
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace platform
