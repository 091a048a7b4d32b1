// The whole screen the operator should see for a state of the reference
// model: the main screen drawn from its fixed layout, the model's viewport
// rows, and the open pop-up over them with its shadow.
#pragma once

#include <string>

#include "kit/device.hpp"
#include "kit/screen.hpp"
#include "model/viewport_model.hpp"

namespace model {

struct Prediction {
  kit::Screen screen;
  kit::Cursor cursor;  // its position counts only while it is visible
  // The interior of the Help or About window (their body text) is left
  // open; every other cell is predicted.
  bool interiorOpen = false;
};

// Predicts screens over one main screen, drawn once. The credit caption's
// wording is the program's own: its cells are taken from a screen the viewer
// showed (row 24, columns 20 to 78).
class ScreenPredictor {
 public:
  explicit ScreenPredictor(const kit::Screen& creditFrom);

  Prediction Predict(const ViewportModel& model) const;

 private:
  kit::Screen mainScreen_;
};

// Empty when the shown screen has a credit caption where it belongs: white
// on blue, from column 20, ending before the bottom-right corner.
std::string CreditCaptionProblem(const kit::Screen& shown);

// Empty when the shown screen and cursor match the prediction; otherwise the
// differing cells (ScreenDiff's form) and the cursor, if it differs.
std::string PredictionDiff(const Prediction& predicted, const kit::Screen& shown, const kit::Cursor& cursor);

}  // namespace model
