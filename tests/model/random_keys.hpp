// Picks the next key of a long random run from what the reference model says
// is on screen: key-loop actions, a typing plan while the search window is
// open, and assorted keys to close a pop-up. It knows no viewer code.
#pragma once

#include <deque>
#include <random>
#include <string>

#include "kit/key_code.hpp"
#include "model/viewport_model.hpp"

namespace model {

class KeyPlanner {
 public:
  explicit KeyPlanner(std::mt19937& rng) : rng_(rng) {}

  kit::KeyCode Next(const ViewportModel& model);

 private:
  kit::KeyCode KeyLoopKey(const ViewportModel& model);
  kit::KeyCode FieldKey(const ViewportModel& model);
  void PlanTyping(const ViewportModel& model);
  void Type(const std::string& text);
  std::string TextFromLog(const ViewportModel& model);

  std::mt19937& rng_;
  std::deque<kit::KeyCode> typing_;
};

// The key as a person would name it ("PgDn", "Alt-F", "'k'", "0x4838").
std::string KeyName(kit::KeyCode key);

// The key a US keyboard gives for a printable ASCII character.
kit::KeyCode CharKey(char c);

}  // namespace model
