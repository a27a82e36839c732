// Who a request comes from and who it counts against: an address in its
// usual form, the client a trusted proxy names, and the group the board's
// limits count a client by (an IPv6 client by its /64, the block one
// subscriber is usually given, so that a client cannot be a new one at each
// of its 2^64 addresses).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace board {

// The address in its usual text (an IPv4 address carried in IPv6,
// ::ffff:a.b.c.d, as the IPv4 address); none for what is not an address.
std::optional<std::string> UsualAddress(std::string_view text);
bool IsAddress(std::string_view text);

// The client a request counts against: its peer, unless the peer is the
// trusted proxy and the last address of X-Forwarded-For (the one the proxy
// itself saw) is a well-formed address.
std::string ClientOf(const std::string& peer, std::string_view forwardedFor, const std::string& trustedProxy);

// "203.0.113.5" as it is; "2001:db8:1:2::/64" for any address in that /64;
// an IPv4 address carried in IPv6 as the IPv4 address; anything that is no
// address as it came.
std::string AddressGroup(std::string_view address);

}  // namespace board
