// The network's kernels over one vector type, included by a kernel file after
// its target switch, inside the namespace of its instruction set, where
// Simd names the vector type (Vec), its 16-bit lanes (Lanes) and its load,
// store, add and subtract. The output layer is written once, in 256-bit
// registers: eight float lanes, the generic order.
// (No include guard: each instruction set's file includes it once.)

static_assert(NetHidden % Simd::Lanes == 0, "the hidden layer fills whole registers");
// Registers a refresh keeps its sums in, a tile of the hidden layer at a time.
constexpr int TileRegisters = (NetHidden / Simd::Lanes) % 8 == 0 ? 8 : 4;
constexpr int Tile = TileRegisters * Simd::Lanes;
static_assert(NetHidden % Tile == 0, "the hidden layer is whole tiles");

void add(std::int16_t* sums, const std::int16_t* row) {
  for (int j = 0; j < NetHidden; j += Simd::Lanes)
    Simd::store(sums + j, Simd::add(Simd::load(sums + j), Simd::load(row + j)));
}

void subtract(std::int16_t* sums, const std::int16_t* row) {
  for (int j = 0; j < NetHidden; j += Simd::Lanes)
    Simd::store(sums + j, Simd::sub(Simd::load(sums + j), Simd::load(row + j)));
}

void move(const std::int16_t* in, std::int16_t* out, const std::int16_t* off,
          const std::int16_t* on) {
  for (int j = 0; j < NetHidden; j += Simd::Lanes)
    Simd::store(out + j,
                Simd::add(Simd::sub(Simd::load(in + j), Simd::load(off + j)), Simd::load(on + j)));
}

void capture(const std::int16_t* in, std::int16_t* out, const std::int16_t* off,
             const std::int16_t* taken, const std::int16_t* on) {
  for (int j = 0; j < NetHidden; j += Simd::Lanes)
    Simd::store(out + j, Simd::add(Simd::sub(Simd::sub(Simd::load(in + j), Simd::load(off + j)),
                                             Simd::load(taken + j)),
                                   Simd::load(on + j)));
}

void refresh(std::int16_t* out, const std::int16_t* bias, const std::int16_t* const* rows,
             int count) {
  for (int t = 0; t < NetHidden; t += Tile) {
    Simd::Vec sums[TileRegisters];
    for (int i = 0; i < TileRegisters; ++i) sums[i] = Simd::load(bias + t + i * Simd::Lanes);
    for (int r = 0; r < count; ++r)
      for (int i = 0; i < TileRegisters; ++i)
        sums[i] = Simd::add(sums[i], Simd::load(rows[r] + t + i * Simd::Lanes));
    for (int i = 0; i < TileRegisters; ++i) Simd::store(out + t + i * Simd::Lanes, sums[i]);
  }
}

float output(const std::int16_t* own, const std::int16_t* other, const float* weights) {
  const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(NetQA);
  __m256 parts = _mm256_setzero_ps();
  for (int half = 0; half < 2; ++half) {
    const std::int16_t* sums = half == 0 ? own : other;
    const float* w = weights + half * NetHidden;
    for (int j = 0; j < NetHidden; j += 8) {
      __m256i v =
          _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + j)));
      v = _mm256_min_epi32(_mm256_max_epi32(v, zero), top);
      // Each 32-bit lane is (v, 0) in 16-bit halves: the pair product is v * v, exact.
      const __m256 squares = _mm256_cvtepi32_ps(_mm256_madd_epi16(v, v));
      parts = _mm256_add_ps(parts, _mm256_mul_ps(squares, _mm256_loadu_ps(w + j)));
    }
  }
  float lanes[8];
  _mm256_storeu_ps(lanes, parts);
  return combineLanes(lanes);
}

constexpr NetKernels Table = {CORVANE_KERNEL_NAME, add, subtract, move, capture, refresh, output};
