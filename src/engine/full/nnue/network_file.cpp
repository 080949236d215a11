/*
 * Writes, checks and loads network files: a signature, a header of little-endian fields, then the
 * weight arrays back to back. checkHeader is the common gate for files from disk and the built-in
 * one, and forEachArray gives writer and reader the same array order. Problems travel as text,
 * where an empty string means success. Only embeddedNetwork treats a problem as fatal.
 */
#include "engine/full/nnue/network_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace corvane::full {

namespace {

// The array has no terminating zero, so its users pass sizeof Magic as the length. A copy that
// rewrites line ends alters the \r\n and fails the first check.
constexpr char Magic[8] = {'C', 'V', 'N', 'E', 'T', '\r', '\n', '\x1a'};
// Far beyond any network this format will carry; a larger file is not read.
constexpr std::size_t MostFileBytes = std::size_t{1} << 30;

// The fields follow the signature in this order, from byte 8 to byte 63. They are parsed one by
// one, never copied as a struct, so padding and byte order do not matter.
struct Header {
  std::uint32_t version = 0, featureScheme = 0;
  std::uint64_t architecture = 0;
  std::uint32_t shape[6] = {};  // inputs, hidden, input buckets, output buckets, QA, scale
  std::uint64_t payloadBytes = 0, payloadHash = 0;
};

// Same order as Header::shape, which shapeText relies on when it labels the numbers.
constexpr std::uint32_t OwnShape[6] = {NetInputs,        NetHidden, NetInputBuckets,
                                       NetOutputBuckets, NetQA,     NetScale};

// Starts at the last byte, the most significant: bytes 01 02 give 0x0201, or 513. The cast to
// unsigned char keeps a byte of 0x80 or more from sign-extending over the higher bits.
std::uint64_t readLittle(const char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(p[i]);
  return v;
}
void putLittle(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// FNV with the byte mixed in before the multiplication; the product wraps modulo 2^64. The order
// of the two steps is part of the format, as stored hashes depend on it.
std::uint64_t hashOf(std::string_view bytes) {
  std::uint64_t h = netfile::FnvOffset;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * netfile::FnvPrime;
  return h;
}

std::string shapeText(const std::uint32_t (&shape)[6], std::uint32_t scheme) {
  return "inputs " + std::to_string(shape[0]) + ", hidden " + std::to_string(shape[1]) +
         ", input buckets " + std::to_string(shape[2]) + ", output buckets " +
         std::to_string(shape[3]) + ", feature scheme " + std::to_string(scheme) + ", QA " +
         std::to_string(shape[4]) + ", scale " + std::to_string(shape[5]);
}

// What is wrong with the header and the file's length, or nothing.
std::string checkHeader(std::string_view bytes, Header& h) {
  if (bytes.size() < sizeof Magic || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
    return "not a Corvane network file";
  // The reads below reach up to byte 63, so the length must be settled first. It also keeps the
  // payload subtraction further down from wrapping.
  if (bytes.size() < NetFileHeaderBytes) return "truncated within its header";
  const char* p = bytes.data();
  h.version = static_cast<std::uint32_t>(readLittle(p + 8, 4));
  h.featureScheme = static_cast<std::uint32_t>(readLittle(p + 12, 4));
  h.architecture = readLittle(p + 16, 8);
  for (int i = 0; i < 6; ++i)
    h.shape[i] = static_cast<std::uint32_t>(readLittle(p + 24 + 4 * i, 4));
  h.payloadBytes = readLittle(p + 48, 8);
  h.payloadHash = readLittle(p + 56, 8);
  // Tested before the architecture, so a file of another format is reported as that and not as a
  // network of another shape.
  if (h.version != NetFileVersion)
    return "network file format " + std::to_string(h.version) + "; this program reads format " +
           std::to_string(NetFileVersion);
  // The hash and the payload size decide; the shape numbers serve only to word the message.
  if (h.architecture != netArchitectureHash() || h.payloadBytes != NetPayloadBytes)
    return "a network of another architecture (" + shapeText(h.shape, h.featureScheme) +
           "); this program's is (" + shapeText(OwnShape, NetFeatureScheme) + ")";
  // The length must match exactly, in both directions. The payload's hash is only parsed here;
  // readNetworkFile compares it.
  const std::size_t payload = bytes.size() - NetFileHeaderBytes;
  if (payload < NetPayloadBytes)
    return "truncated: " + std::to_string(payload) + " bytes of weights of " +
           std::to_string(NetPayloadBytes);
  if (payload > NetPayloadBytes)
    return std::to_string(payload - NetPayloadBytes) + " bytes after its weights";
  return {};
}

// Calls f(first element, element count) for each array of w, in the file's order.
template <class Weights, class F>
void forEachArray(Weights& w, F f) {
  // The comma fold runs left to right, so the arrays are visited in the order of Arrays. Each one,
  // whatever its dimensions, is handed over as a flat run of elements, const when w is const.
  std::apply(
      [&](auto... arrays) {
        (f(reinterpret_cast<std::conditional_t<
               std::is_const_v<Weights>, const typename netfile::ArrayOf<decltype(arrays)>::Element,
               typename netfile::ArrayOf<decltype(arrays)>::Element>*>(&(w.*arrays)),
           netfile::ArrayOf<decltype(arrays)>::Count),
         ...);
      },
      NetworkWeights::Arrays);
}

// The unsigned integer as wide as the element, which bit_cast requires: 16 bits for the hidden
// layer's integers, 32 for the floats.
template <class Element>
using BitsOf = std::conditional_t<sizeof(Element) == 2, std::uint16_t, std::uint32_t>;

}  // namespace

// The payload is built first because the header carries its size and hash. Values are written by
// their bits, so floats survive a round trip unchanged.
std::string networkFileBytes(const NetworkWeights& w) {
  std::string payload;
  payload.reserve(NetPayloadBytes);
  forEachArray(w, [&](const auto* v, std::size_t count) {
    using Element = std::remove_cvref_t<decltype(*v)>;
    for (std::size_t i = 0; i < count; ++i)
      putLittle(payload, std::bit_cast<BitsOf<Element>>(v[i]), sizeof(Element));
  });
  std::string file(Magic, sizeof Magic);
  putLittle(file, NetFileVersion, 4);
  putLittle(file, NetFeatureScheme, 4);
  putLittle(file, netArchitectureHash(), 8);
  for (const std::uint32_t v : OwnShape) putLittle(file, v, 4);
  putLittle(file, payload.size(), 8);
  putLittle(file, hashOf(payload), 8);
  return file + payload;
}

// Both checks come before the first write, so out is untouched when a problem is returned.
std::string readNetworkFile(std::string_view bytes, NetworkWeights& out) {
  Header h;
  std::string problem = checkHeader(bytes, h);
  if (!problem.empty()) return problem;
  const std::string_view payload = bytes.substr(NetFileHeaderBytes);
  if (hashOf(payload) != h.payloadHash) return "damaged: its weights do not match their hash";
  const char* p = payload.data();
  // p runs on from one array to the next. The header check has already fixed the payload's length,
  // so the loop needs no bounds test of its own.
  forEachArray(out, [&](auto* v, std::size_t count) {
    using Element = std::remove_cvref_t<decltype(*v)>;
    for (std::size_t i = 0; i < count; ++i, p += sizeof(Element))
      v[i] = std::bit_cast<Element>(static_cast<BitsOf<Element>>(readLittle(p, sizeof(Element))));
  });
  return {};
}

// On failure returns null and sets error; on success error is left as it was. Network keeps a
// plain pointer to its weights, so the caller must hold the returned pointer for as long as a
// Network uses them.
std::shared_ptr<const NetworkWeights> loadNetworkFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::string bytes;
  char block[1 << 16];
  // The last, short block makes read fail but still leaves a count: 70000 bytes arrive as 65536
  // and then 4464. Without the gcount test that tail would be lost.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
    // Tested after each block, so at most one block beyond the limit is ever held.
    if (bytes.size() > MostFileBytes) {
      error = path + ": not a Corvane network file (far too large)";
      return nullptr;
    }
  }
  // Reaching the end of the file does not set bad(); only a real read error does.
  if (in.bad()) {
    error = "cannot read " + path;
    return nullptr;
  }
  auto weights = std::make_shared<NetworkWeights>();
  const std::string problem = readNetworkFile(bytes, *weights);
  if (!problem.empty()) {
    error = path + ": " + problem;
    return nullptr;
  }
  return weights;
}

// The file built into the program (embedded_network.S).
extern "C" const char corvane_network_file[];
extern "C" const std::uint64_t corvane_network_file_size;

// The work is done once, on the first call, and the result stays valid for the whole run.
const NetworkWeights& embeddedNetwork() {
  static const NetworkWeights* const weights = [] {
    const std::string_view bytes(corvane_network_file, corvane_network_file_size);
    Header h;
    const std::string problem = checkHeader(bytes, h);
    if (!problem.empty()) {
      // Only a broken build gets here: the file is checked into the tree.
      std::fprintf(stderr, "corvane: the built-in network is unusable: %s\n", problem.c_str());
      std::abort();
    }
    if constexpr (std::endian::native == std::endian::little) {
      // Uses the file's bytes in place, with no copy. This holds only while NetworkWeights has its
      // members in the order of Arrays, without padding, and the data is aligned for its floats.
      return reinterpret_cast<const NetworkWeights*>(corvane_network_file + NetFileHeaderBytes);
    } else {
      // On other byte orders each value has to be converted, so the weights get their own memory.
      auto* decoded = new NetworkWeights;  // kept for the whole run
      readNetworkFile(bytes, *decoded);
      return static_cast<const NetworkWeights*>(decoded);
    }
  }();
  return *weights;
}

}  // namespace corvane::full
