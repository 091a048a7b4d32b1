// Whole runs of the viewer: any log and any keys through korvane::Run on a
// device that, at every wait for a key, checks the whole screen and the
// cursor against the reference model's prediction (the model tests' own):
// which lines the viewport shows, in which colours, where the found line's
// bar stands, and which pop-up is waiting.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.hpp"
#include "kit/key_code.hpp"
#include "kit/screen.hpp"
#include "model/predicted_screen.hpp"
#include "model/viewport_model.hpp"
#include "support/check.hpp"
#include "support/memory_log.hpp"
#include "support/scripted_device.hpp"
#include "support/text_mode_model.hpp"

namespace {

using fuzzing::Check;
using kit::KeyCode;
namespace keys = kit::keys;

constexpr std::size_t kMostKeys = 2000;

// --- the input --------------------------------------------------------------

// The 13 codes of the key table that do not end the program.
constexpr std::array<KeyCode, 13> kActingKeys{keys::kF1,   keys::kAltH, keys::kAltA, keys::kAltF, keys::kAltS,
                                              keys::kCtrlL, keys::kF3,  keys::kUp,   keys::kDown, keys::kPgUp,
                                              keys::kPgDn, keys::kHome, keys::kEnd};

// Two input bytes make one key: mostly the codes that matter, in the loop
// and in the search field, and now and then any code at all.
KeyCode KeyOf(std::uint8_t a, std::uint8_t b) {
  const unsigned high = a >> 4;
  switch (a & 0x0F) {
    case 0: case 1: case 2: case 3: case 4: case 5:
      return kActingKeys[b % kActingKeys.size()];
    case 6:
      return (b & 1) != 0 ? keys::kAltX : keys::kEsc;
    case 7: case 8: case 9: case 10:
      // A printable character (the byte itself when it is one) under any of
      // a few scan codes.
      return static_cast<KeyCode>(high << 8 | (b >= 0x20 && b <= 0x7E ? b : 0x20u + b % 95u));
    case 11:
      return keys::kEnter;
    case 12:
      return keys::kBackspace;
    case 13:
      // A control character under any of a few scan codes.
      return static_cast<KeyCode>(high << 8 | (b & 0x1Fu));
    default:
      return static_cast<KeyCode>(unsigned{b} << 8 | (a & 0xF0u));
  }
}

// The log's 62 text bytes of a record, cut or padded with blanks, then CR LF.
std::string RecordOf(std::string_view text) {
  std::string record(text.substr(0, 62));
  record.resize(62, ' ');
  return record + "\r\n";
}

// The log, from the first part of the input. Mode (bits 0-1 of the first
// byte): 0 the bytes as they are; 1 records made of the lines of the bytes,
// repeated; 2 the same, each line numbered so that no two are alike; 3 the
// numbered records followed by the bytes as they are. The record count is
// the number of lines, or 16 + 11 * (first byte >> 2).
std::string LogOf(std::uint8_t mode, std::string_view part) {
  if ((mode & 3) == 0) return std::string(part);
  std::vector<std::string_view> texts;
  for (std::size_t at = 0;;) {
    const std::size_t end = part.find('\n', at);
    texts.push_back(part.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  const std::size_t count = (mode >> 2) == 0 ? texts.size() : 16u + 11u * (mode >> 2);
  const bool numbered = (mode & 3) >= 2;
  std::string log;
  for (std::size_t i = 0; i < count; ++i) {
    std::string text(texts[i % texts.size()]);
    if (numbered) {
      char number[8];
      std::snprintf(number, sizeof number, "%03zu ", i % 1000);
      text = number + text;
    }
    log += RecordOf(text);
  }
  if ((mode & 3) == 3) log += part;
  return log;
}

}  // namespace

// Input: a mode byte, two length bytes (little-endian: the log part's length
// in bits 0-14; bit 15 set when the operator's screen cannot be kept), the
// log part, then two bytes per key.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static fuzzing::MemoryLog memoryLog;
  const std::size_t logLength = std::min<std::size_t>(data[1] | std::size_t{data[2] & 0x7Fu} << 8, size - 3);
  const bool canSave = (data[2] & 0x80) == 0;
  const std::string log = LogOf(data[0], std::string_view(reinterpret_cast<const char*>(data + 3), logLength));
  memoryLog.Write(log);

  std::vector<KeyCode> script;
  for (std::size_t at = 3 + logLength; at + 1 < size && script.size() < kMostKeys; at += 2)
    script.push_back(KeyOf(data[at], data[at + 1]));

  std::vector<std::string> slots = fuzzing::ModelTail(log);
  slots.resize(static_cast<std::size_t>(fuzzing::ModelLineCount(fuzzing::ModelDataLength(log))));
  model::ViewportModel model(std::move(slots));
  std::optional<model::ScreenPredictor> predictor;
  std::size_t next = 0;
  bool stopped = false;
  testing_support::ScriptedDevice device;
  device.KeepOnlyTheLastFrame();
  device.SetKeySource([&](const testing_support::ScriptedDevice::Frame& shown) -> std::optional<KeyCode> {
    Check(!model.Ended(), "a key was awaited after Esc or Alt-X");
    if (!predictor) {
      Check(model::CreditCaptionProblem(shown.screen).empty(), "the credit caption is not where it belongs");
      predictor.emplace(shown.screen);
    }
    Check(model::PredictionDiff(predictor->Predict(model), shown.screen, shown.cursor).empty(),
          "the screen or the cursor differs from the model's prediction");
    if (next == script.size()) {
      stopped = true;
      return std::nullopt;
    }
    const KeyCode key = script[next++];
    model.Apply(key);
    return key;
  });
  device.canSave = canSave;

  korvane::MessageText out;
  const int code = korvane::Run({"korvane", memoryLog.Path()}, device, out);
  Check(out.str() == (canSave ? "" : "Unable to save video screen\n"), "the run wrote a wrong message");
  Check(device.restores == (canSave ? 1 : 0) && !device.saved, "the operator's screen was not put back once");
  if (model.Ended()) {
    Check(code == 0, "Esc or Alt-X did not end the run with 0");
    Check(device.console == "\r\n\n" + std::string(testing_support::ScriptedDevice::kCursorBack),
          "the shutdown did not write CR LF LF and then put the cursor back");
  } else {
    Check(stopped, "the run ended while keys were still awaited");
    Check(code == 128 + testing_support::ScriptedDevice::kStopSignal, "a stopped run did not end with 128 + the signal");
    Check(device.console == testing_support::ScriptedDevice::kCursorBack, "a stopped run did more than put the cursor back");
  }
  return 0;
}
