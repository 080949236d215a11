// The network as a file: a 64-byte header, then the arrays of NetworkWeights
// in the order of NetworkWeights::Arrays, every element little-endian. The
// header, little-endian too:
//    0  magic "CVNET\r\n\x1a" (a foreign file, or one a text-mode copy mangled)
//    8  u32 format version
//   12  u32 feature scheme (NetFeatureScheme)
//   16  u64 architecture hash (netArchitectureHash)
//   24  u32 inputs, hidden, input buckets, output buckets, QA, output scale
//   48  u64 bytes of weights after the header
//   56  u64 FNV-1a hash of those bytes
// The program carries default.cvn inside it (embedded_network.S) and uses its
// weights where they lie: only the header is checked at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "engine/full/nnue/network.h"

namespace corvane::full {

constexpr std::size_t NetFileHeaderBytes = 64;
constexpr std::uint32_t NetFileVersion = 1;

namespace netfile {

template <class Member>
struct ArrayOf;
template <class Owner, class Array>
struct ArrayOf<Array Owner::*> {
  using Element = std::remove_all_extents_t<Array>;
  static constexpr std::size_t Count = sizeof(Array) / sizeof(Element);
  static constexpr std::size_t Bytes = sizeof(Array);
};

constexpr std::uint64_t FnvOffset = 14695981039346656037ull, FnvPrime = 1099511628211ull;
constexpr std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xff)) * FnvPrime;
  return hash;
}

}  // namespace netfile

// Bytes of weights in a file of this program's architecture.
constexpr std::size_t NetPayloadBytes = std::apply(
    [](auto... arrays) {
      return (std::size_t{0} + ... + netfile::ArrayOf<decltype(arrays)>::Bytes);
    },
    NetworkWeights::Arrays);
// A member missing from Arrays would be missing from the file.
static_assert(sizeof(NetworkWeights) == NetPayloadBytes,
              "NetworkWeights::Arrays lists every member");

// The architecture's numbers and the layout of every array (element size,
// integer or float, count): two builds read each other's files only when these agree.
constexpr std::uint64_t netArchitectureHash() {
  std::uint64_t h = netfile::FnvOffset;
  for (const int v :
       {NetInputs, NetHidden, NetInputBuckets, NetOutputBuckets, NetFeatureScheme, NetQA, NetScale})
    h = netfile::mix(h, static_cast<std::uint64_t>(v));
  std::apply(
      [&](auto... arrays) {
        ((h = netfile::mix(
              h, sizeof(typename netfile::ArrayOf<decltype(arrays)>::Element) |
                     (std::is_floating_point_v<typename netfile::ArrayOf<decltype(arrays)>::Element>
                          ? 0x100u
                          : 0u) |
                     (netfile::ArrayOf<decltype(arrays)>::Count << 16))),
         ...);
      },
      NetworkWeights::Arrays);
  return h;
}

// The whole file of w.
std::string networkFileBytes(const NetworkWeights& w);

// Reads a network file's bytes into out: an empty answer, or what is wrong with them.
std::string readNetworkFile(std::string_view bytes, NetworkWeights& out);

// The network file at path, or null with error saying why (the path named).
std::shared_ptr<const NetworkWeights> loadNetworkFile(const std::string& path, std::string& error);

}  // namespace corvane::full
