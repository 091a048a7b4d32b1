/*
 * Reports a broken device rule as a non-fatal gtest failure, so Fail returns to its caller.
 */
#include "support/fake_device.hpp"

#include <gtest/gtest.h>

namespace testing_support {

void FakeDevice::Fail(const std::string& what) const { ADD_FAILURE() << what; }

}  // namespace testing_support
