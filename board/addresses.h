// Who a request counts against, as the board's limits count clients: an
// IPv4 address whole, an IPv6 client by its /64, the block one subscriber
// is usually given (so that a client cannot be a new one at each of its
// 2^64 addresses).
#pragma once

#include <string>
#include <string_view>

namespace board {

// "203.0.113.5" as it is; "2001:db8:1:2::/64" for any address in that /64;
// an IPv4 address carried in IPv6 (::ffff:a.b.c.d) as the IPv4 address;
// anything that is no address as it came.
std::string AddressGroup(std::string_view address);

}  // namespace board
