/*
 * Parses address text with Boost.Asio once, in AddressOf, and gives the board's forms of it: the
 * usual text, the client behind a trusted proxy, and the group its limits count by.
 */
#include "board/addresses.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

namespace board {

namespace {

namespace ip = boost::asio::ip;

std::optional<ip::address> AddressOf(std::string_view text) {
  boost::system::error_code error;
  const ip::address address = ip::make_address(std::string(text), error);
  if (error) return std::nullopt;
  // An IPv4 client of a socket that listens on IPv6 comes as ::ffff:a.b.c.d.
  if (address.is_v6() && address.to_v6().is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, address.to_v6());
  return address;
}

}  // namespace

std::optional<std::string> UsualAddress(std::string_view text) {
  const auto address = AddressOf(text);
  if (!address) return std::nullopt;
  return address->to_string();
}

bool IsAddress(std::string_view text) { return AddressOf(text).has_value(); }

std::string ClientOf(const std::string& peer, std::string_view forwardedFor, const std::string& trustedProxy) {
  if (trustedProxy.empty() || forwardedFor.empty()) return peer;
  const auto proxy = AddressOf(trustedProxy);
  const auto from = AddressOf(peer);
  if (!proxy || !from || *proxy != *from) return peer;
  std::string_view last = forwardedFor.substr(forwardedFor.rfind(',') + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
  const auto client = AddressOf(last);
  return client ? client->to_string() : peer;
}

std::string AddressGroup(std::string_view text) {
  const auto address = AddressOf(text);
  if (!address) return std::string(text);
  if (address->is_v4()) return address->to_string();
  auto bytes = address->to_v6().to_bytes();
  // Zeroing bytes 8 to 15 keeps the first 64 bits: 2001:db8:1:2:aaaa::1 becomes 2001:db8:1:2::/64.
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return ip::address_v6(bytes).to_string() + "/64";
}

}  // namespace board
