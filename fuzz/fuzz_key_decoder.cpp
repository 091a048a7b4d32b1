// Any bytes a terminal might send, pushed into the key decoder in pieces whose
// lengths, flushes and drains the input chooses. Pieces alone change nothing;
// a flush cuts the stream, so each stretch between flushes must decode as if
// on its own; Esc only ever comes from an ESC that nothing continues.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/key_code.hpp"
#include "support/check.hpp"
#include "codes/key_decoder.hpp"

namespace {

using fuzzing::Check;
using Keys = std::vector<kit::KeyCode>;

// One piece of the stream: its bytes, then perhaps a flush; drained: every
// key ready is taken out before the flush and the next piece.
struct Piece {
  std::string_view bytes;
  bool flush = false;
  bool drained = true;
};

// Takes out every key ready, never more than the bytes pushed could make.
void Drain(codes::KeyDecoder& decoder, Keys& out, std::size_t bytesPushed) {
  while (std::optional<kit::KeyCode> key = decoder.Next()) {
    out.push_back(*key);
    Check(out.size() <= bytesPushed, "more keys than bytes");
  }
}

// The stream pushed at once, then one flush: the keys it must give.
Keys AtOnce(std::string_view bytes, bool utf8) {
  codes::KeyDecoder decoder(utf8);
  Keys keys;
  decoder.Push(bytes);
  Drain(decoder, keys, bytes.size());
  decoder.Flush();
  Drain(decoder, keys, bytes.size());
  Check(!decoder.Pending(), "bytes still held after a flush");
  Check(!decoder.Next().has_value(), "a key out of an emptied decoder");
  return keys;
}

// One decoder through all the pieces, flushing where a piece asks (or never,
// with flushes false), and once at the end.
Keys InPieces(const std::vector<Piece>& pieces, bool utf8, bool flushes) {
  codes::KeyDecoder decoder(utf8);
  Keys keys;
  std::size_t pushed = 0;
  for (const Piece& piece : pieces) {
    decoder.Push(piece.bytes);
    pushed += piece.bytes.size();
    if (piece.drained || !flushes) Drain(decoder, keys, pushed);
    if (flushes && piece.flush) {
      if (piece.drained) {
        // With every ready key taken out, a flush makes keys exactly when
        // bytes were said to be waiting for more.
        const bool pending = decoder.Pending();
        const std::size_t had = keys.size();
        decoder.Flush();
        Drain(decoder, keys, pushed);
        Check(pending == (keys.size() > had), "Pending does not say whether a flush makes keys");
      } else {
        decoder.Flush();
      }
    }
  }
  Drain(decoder, keys, pushed);
  decoder.Flush();
  Drain(decoder, keys, pushed);
  Check(!decoder.Pending(), "bytes still held after the last flush");
  Check(!decoder.Next().has_value(), "a key out of an emptied decoder");
  return keys;
}

// An Esc only ever comes from an ESC byte that nothing continues: one that
// ends the stretch or is followed by another ESC. So there are never more
// Escs than such bytes, and a stretch with none gives no Esc at all.
void CheckEscOnlyAlone(const Keys& keys, std::string_view stretch) {
  std::size_t alone = 0;
  for (std::size_t i = 0; i < stretch.size(); ++i) {
    if (stretch[i] == '\x1b' && (i + 1 == stretch.size() || stretch[i + 1] == '\x1b')) ++alone;
  }
  const auto escs = static_cast<std::size_t>(std::count(keys.begin(), keys.end(), kit::keys::kEsc));
  Check(escs <= alone, "an Esc came out of an ESC that something followed");
}

}  // namespace

// Input: a flags byte (bit 0: UTF-8 input), a count n, n piece bytes (length
// in bits 0-5, bit 6: keys left in the decoder, bit 7: a flush after it),
// then the stream itself; what the pieces leave over is one last piece.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const std::size_t count = std::min<std::size_t>(data[1], size - 2);
  const std::uint8_t* shape = data + 2;
  const std::string_view stream(reinterpret_cast<const char*>(data + 2 + count), size - 2 - count);

  std::vector<Piece> pieces;
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t length = std::min<std::size_t>(shape[i] & 0x3F, stream.size() - at);
    pieces.push_back(Piece{stream.substr(at, length), (shape[i] & 0x80) != 0, (shape[i] & 0x40) == 0});
    at += length;
  }
  pieces.push_back(Piece{stream.substr(at), false, true});

  const Keys whole = AtOnce(stream, utf8);
  CheckEscOnlyAlone(whole, stream);
  Check(InPieces(pieces, utf8, false) == whole, "splitting the bytes changed the keys");

  // With flushes: each stretch up to a flush decodes as the stretch alone.
  Keys expected;
  std::size_t stretchStart = 0;
  std::size_t end = 0;
  for (const Piece& piece : pieces) {
    end += piece.bytes.size();
    if (piece.flush || &piece == &pieces.back()) {
      const std::string_view stretch = stream.substr(stretchStart, end - stretchStart);
      const Keys keys = AtOnce(stretch, utf8);
      CheckEscOnlyAlone(keys, stretch);
      expected.insert(expected.end(), keys.begin(), keys.end());
      stretchStart = end;
    }
  }
  Check(InPieces(pieces, utf8, true) == expected, "a flush did not cut the stream cleanly");
  return 0;
}
