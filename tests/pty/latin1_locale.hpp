// An ISO-8859-1 locale made without root for the programs a test runs:
// localedef writes en_US.ISO-8859-1 into a folder of its own, which LOCPATH
// then names; the folder goes when the locale does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pty/terminal.hpp"

namespace ptyterm {

class Latin1Locale {
 public:
  static constexpr std::string_view kName = "en_US.ISO-8859-1";

  // The locale, made and checked (`locale charmap` says ISO-8859-1 in it);
  // nothing, with why saying what is missing, when it cannot be had.
  static std::optional<Latin1Locale> Make(std::string& why);

  Latin1Locale(Latin1Locale&& other) noexcept;
  Latin1Locale& operator=(Latin1Locale&&) = delete;
  Latin1Locale(const Latin1Locale&) = delete;
  Latin1Locale& operator=(const Latin1Locale&) = delete;
  ~Latin1Locale();

  // LANG and LC_ALL set to the locale, LOCPATH to its folder.
  void Apply(Launch& launch) const;
  void Apply(ChildFunction& function) const;
  const std::string& Folder() const { return folder_; }

 private:
  explicit Latin1Locale(std::string folder) : folder_(std::move(folder)) {}
  std::string folder_;
};

}  // namespace ptyterm
