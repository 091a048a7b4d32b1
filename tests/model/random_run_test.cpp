// Long random runs of the whole viewer on temporary logs: after every key the
// screen the operator sees while the viewer waits is held against the
// reference model, a pop-up's frame included, and the screen after a pop-up
// closes against the one before it opened.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "model/predicted_screen.hpp"
#include "model/random_keys.hpp"
#include "model/random_log.hpp"
#include "model/viewport_model.hpp"
#include "support/fake_device.hpp"
#include "support/screen_picture.hpp"
#include "support/temp_log.hpp"

namespace {

using model::Popup;
using model::ViewportModel;

constexpr int kKeysPerRun = 2500;
constexpr std::size_t kHistoryShown = 30;
// Ends a run at its first mismatch, as a termination signal would.
constexpr int kStopSignal = 15;

// Feeds the viewer keys from the planner and, at every wait for a key,
// compares the last presented frame with the model.
class ModelDevice : public testing_support::FakeDevice {
 public:
  ModelDevice(ViewportModel& m, model::KeyPlanner& planner, std::string runName)
      : model_(m), planner_(planner), runName_(std::move(runName)) {}

  kit::KeyCode WaitKey() override {
    if (model_.Ended()) Mismatch("the viewer read a key after Esc ended the run");
    if (frames.empty()) Mismatch("the viewer waits for a key before anything was presented");
    const Frame& shown = frames.back();
    if (!predictor_) {
      const std::string problem = model::CreditCaptionProblem(shown.screen);
      if (!problem.empty()) Mismatch(problem);
      predictor_.emplace(shown.screen);
    }
    const std::string diff = model::PredictionDiff(predictor_->Predict(model_), shown.screen, shown.cursor);
    if (!diff.empty()) Mismatch("predicted -> shown:\n" + diff);
    CheckPopupEpisode(shown);

    const kit::KeyCode key = keysGiven_ >= kKeysPerRun && model_.OpenPopup() == Popup::kNone
                                 ? kit::keys::kEsc
                                 : planner_.Next(model_);
    if (model_.OpenPopup() == Popup::kNone) {
      beforePopup_ = shown;
      versionBefore_ = model_.ViewVersion();
    }
    history_.push_back(key);
    if (history_.size() > kHistoryShown) history_.pop_front();
    ++keysGiven_;
    model_.Apply(key);
    // Only the last frame is what the operator sees; keep memory small.
    frames.erase(frames.begin(), frames.end() - 1);
    return key;
  }

  int KeysGiven() const { return keysGiven_; }
  bool Failed() const { return failed_; }

  std::string History() const {
    std::string out;
    for (kit::KeyCode key : history_) out += model::KeyName(key) + " ";
    return out;
  }

  std::string State() const {
    std::ostringstream out;
    out << "lines " << model_.LineCount() << ", top index " << model_.TopIndex() << ", pop-up "
        << model::PopupName(model_.OpenPopup()) << ", search text \"" << model_.SearchText() << "\" ("
        << (model_.HasSearchText() ? "entered" : "none yet") << "), last found " << model_.LastFound();
    return out.str();
  }

 private:
  // A pop-up that changed nothing must leave the screen exactly as it found it.
  void CheckPopupEpisode(const Frame& shown) {
    const bool open = model_.OpenPopup() != Popup::kNone;
    if (!open && wasOpen_ && model_.ViewVersion() == versionBefore_) {
      const std::string diff = testing_support::ScreenDiff(beforePopup_.screen, shown.screen, 12);
      if (!diff.empty()) Mismatch("the screen after the pop-up closed differs from the one before it opened:\n" + diff);
      if (shown.cursor.visible) Mismatch("the cursor is still shown after the pop-up closed");
    }
    wasOpen_ = open;
  }

  [[noreturn]] void Mismatch(const std::string& what) {
    failed_ = true;
    ADD_FAILURE() << runName_ << ", before key " << keysGiven_ << " (" << State() << ")\n"
                  << "keys so far (last " << kHistoryShown << "): " << History() << "\n"
                  << what;
    throw kit::Stopped{kStopSignal};
  }

  ViewportModel& model_;
  model::KeyPlanner& planner_;
  std::string runName_;
  std::optional<model::ScreenPredictor> predictor_;
  Frame beforePopup_;
  int versionBefore_ = 0;
  bool wasOpen_ = false;
  int keysGiven_ = 0;
  bool failed_ = false;
  std::deque<kit::KeyCode> history_;
};

struct RunCase {
  int lineCount;
  unsigned seed;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.lineCount << " lines, seed " << c.seed; }

class RandomRun : public testing::TestWithParam<RunCase> {};

TEST_P(RandomRun, EveryScreenMatchesTheModelAndEscEndsTheRun) {
  const RunCase c = GetParam();
  std::mt19937 rng(c.seed * 1000u + static_cast<unsigned>(c.lineCount));
  const model::RandomLog log = model::MakeRandomLog(c.lineCount, rng);
  ASSERT_EQ(static_cast<int>(log.slots.size()), c.lineCount);
  testing_support::TempLog file(log.bytes);

  ViewportModel m(log.slots);
  model::KeyPlanner planner(rng);
  const std::string runName = "seed " + std::to_string(c.seed) + ", " + std::to_string(c.lineCount) + " lines";
  ModelDevice device(m, planner, runName);
  korvane::MessageText out;
  const int code = korvane::Run({"korvane", file.Path()}, device, out);
  if (device.Failed()) return;

  EXPECT_TRUE(m.Ended()) << runName << ": the viewer ended after key " << device.KeysGiven()
                         << " (" << device.State() << "), keys: " << device.History();
  EXPECT_EQ(code, 0) << runName;
  EXPECT_EQ(device.console, "\r\n\n" + std::string(testing_support::FakeDevice::kCursorBack)) << runName;
  EXPECT_EQ(out.str(), "") << runName;
  EXPECT_EQ(device.restores, 1) << runName;
  EXPECT_FALSE(device.saved) << runName;
}

std::vector<RunCase> AllRuns() {
  std::vector<RunCase> runs;
  // 39 and 40 lines: a page down from the newest view moves 20 lines, or 18 and then 3.
  for (int lines : {0, 5, 11, 15, 18, 19, 21, 39, 40, 650})
    for (unsigned seed : {1u, 2u, 3u}) runs.push_back(RunCase{lines, seed});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Logs, RandomRun, testing::ValuesIn(AllRuns()),
                         [](const testing::TestParamInfo<RunCase>& run) {
                           return "Lines" + std::to_string(run.param.lineCount) + "Seed" +
                                  std::to_string(run.param.seed);
                         });

}  // namespace
