#include "engine/full/nnue/network_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/random.h"
#include "support/tempdir.h"

namespace corvane::full {
namespace {

// Every weight drawn at random, floats of every sign and size among them.
std::unique_ptr<NetworkWeights> randomWeights(std::uint64_t seed) {
  auto w = std::make_unique<NetworkWeights>();
  SplitMix random(seed);
  for (auto& row : w->input)
    for (auto& v : row) v = static_cast<std::int16_t>(random.next());
  for (auto& v : w->hiddenBias) v = static_cast<std::int16_t>(random.next());
  for (auto& bucket : w->output)
    for (auto& half : bucket)
      for (float& v : half) v = static_cast<float>((random.fraction() - 0.5) * 1e3);
  for (float& v : w->outputBias) v = static_cast<float>(random.fraction() - 0.5);
  return w;
}

std::string withByte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

TEST(NetworkFile, EveryWeightReadsBackAndTheShippedFileIsTheBuiltInNetwork) {
  const auto weights = randomWeights(5);
  const std::string bytes = networkFileBytes(*weights);
  EXPECT_EQ(bytes.size(), NetFileHeaderBytes + NetPayloadBytes);
  auto back = std::make_unique<NetworkWeights>();
  ASSERT_EQ(readNetworkFile(bytes, *back), "");
  EXPECT_EQ(std::memcmp(back.get(), weights.get(), sizeof(NetworkWeights)), 0);
  // The file in the tree passes the whole check (its weights' hash among it)
  // and holds exactly what the program uses in place.
  std::string error;
  const auto shipped =
      loadNetworkFile(CORVANE_SOURCE_DIR "/src/engine/full/nnue/default.cvn", error);
  ASSERT_TRUE(shipped) << error;
  EXPECT_EQ(std::memcmp(shipped.get(), &embeddedNetwork(), sizeof(NetworkWeights)), 0);
  EXPECT_EQ(networkFileBytes(*shipped), networkFileBytes(embeddedNetwork()));
}

class NetworkFileLoad : public testing::InTempDirectory {};

TEST_F(NetworkFileLoad, RefusesWhatItCannotUseAndSaysWhy) {
  const std::string good = networkFileBytes(*randomWeights(9));
  // Another architecture: its hidden width and hash differ.
  std::string wider = withByte(good, 29, 2);  // hidden 256 -> 512
  wider[16] = static_cast<char>(wider[16] ^ 1);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"empty.cvn", "", "empty.cvn: not a Corvane network file"},
      {"text.cvn", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n",
       "text.cvn: not a Corvane network file"},
      {"crlf.cvn", withByte(good, 5, '\n'), "crlf.cvn: not a Corvane network file"},
      {"header.cvn", good.substr(0, 40), "header.cvn: truncated within its header"},
      {"version.cvn", withByte(good, 8, 2),
       "version.cvn: network file format 2; this program reads format 1"},
      {"wider.cvn", wider,
       "wider.cvn: a network of another architecture (inputs 768, hidden 512, input buckets 1, "
       "output buckets 8, feature scheme 1, QA 255, scale 400); this program's is (inputs 768, "
       "hidden 256, input buckets 1, output buckets 8, feature scheme 1, QA 255, scale 400)"},
      {"short.cvn", good.substr(0, good.size() - 100),
       "short.cvn: truncated: 410044 bytes of weights of 410144"},
      {"long.cvn", good + "x", "long.cvn: 1 bytes after its weights"},
      {"damaged.cvn", withByte(good, 1000, static_cast<char>(good[1000] ^ 0x10)),
       "damaged.cvn: damaged: its weights do not match their hash"},
  };
  for (const Case& c : cases) {
    write(c.name, c.bytes);
    std::string error;
    EXPECT_EQ(loadNetworkFile(c.name, error), nullptr) << c.name;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  EXPECT_EQ(loadNetworkFile("missing.cvn", error), nullptr);
  EXPECT_EQ(error, "cannot open missing.cvn: No such file or directory");
  EXPECT_EQ(loadNetworkFile(".", error), nullptr);
  EXPECT_EQ(error, "cannot read .");
  write("good.cvn", good);
  EXPECT_NE(loadNetworkFile("good.cvn", error), nullptr) << error;
}

}  // namespace
}  // namespace corvane::full
