// Making the Latin-1 locale: localedef into a temporary folder, then a check
// that the C library really reads it there.
#include "pty/latin1_locale.hpp"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace ptyterm {
namespace {

constexpr std::chrono::milliseconds kPatience{60000};

// sh takes the argument after the script as $0, so the "sh" fills that place and args start at $1.
// The empty locale keeps SettingsFor from adding LANG and LC_ALL.
Launch ShellScript(std::string script, std::vector<std::string> args) {
  Launch launch;
  launch.program = "/bin/sh";
  launch.args = {"-c", std::move(script), "sh"};
  launch.args.insert(launch.args.end(), args.begin(), args.end());
  launch.locale = "";
  launch.output = Output::kPipes;
  return launch;
}

}  // namespace

std::optional<Latin1Locale> Latin1Locale::Make(std::string& why) {
  std::string folder = (std::filesystem::temp_directory_path() / "korvane-latin1-XXXXXX").string();
  // mkdtemp writes the folder's real name over the six X's, so it needs the string's own buffer
  // and folder is correct only after this call.
  if (mkdtemp(folder.data()) == nullptr) {
    why = "no temporary folder for the Latin-1 locale";
    return std::nullopt;
  }
  // From here the object owns the folder, and each early return below removes it through the
  // destructor.
  Latin1Locale locale(folder);
  DetachedRun run;
  std::string failure;
  const Launch make = ShellScript(
      "command -v localedef >/dev/null || { echo 'localedef is missing (Debian package libc-bin)'; exit 3; }; "
      "localedef -i en_US -f ISO-8859-1 \"$1/$2\" 2>&1 || "
      "{ echo 'localedef could not make it (the en_US source and the ISO-8859-1 charmap are in the Debian "
      "package locales)'; exit 4; }",
      {folder, std::string(kName)});
  if (!RunWithoutTerminal(make, run, kPatience, failure)) {
    why = "localedef did not run: " + failure;
    return std::nullopt;
  }
  // localedef exits 1 after warnings it has still written the locale for.
  if (run.status.code != 0 && run.status.code != 1) {
    why = "no Latin-1 locale: " + run.out;
    return std::nullopt;
  }
  Launch check = ShellScript("locale charmap", {});
  // Apply has to follow ShellScript, which leaves the locale empty.
  locale.Apply(check);
  if (!RunWithoutTerminal(check, run, kPatience, failure)) {
    why = "`locale charmap` did not run: " + failure;
    return std::nullopt;
  }
  // The command can succeed without the made locale being loaded, so what it prints decides,
  // newline included.
  if (run.out != "ISO-8859-1\n") {
    why = "the made locale is not ISO-8859-1: `locale charmap` says \"" + Escaped(run.out) + "\" (" +
          Escaped(run.err) + ")";
    return std::nullopt;
  }
  return locale;
}

// The source is left with an empty name, so its destructor removes nothing. Without that, the
// local in Make would delete the folder as it is returned.
Latin1Locale::Latin1Locale(Latin1Locale&& other) noexcept : folder_(std::exchange(other.folder_, {})) {}

Latin1Locale::~Latin1Locale() {
  if (folder_.empty()) return;
  // With an error_code remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void Latin1Locale::Apply(Launch& launch) const {
  launch.locale = std::string(kName);
  launch.env.emplace_back("LOCPATH", folder_);
}

void Latin1Locale::Apply(ChildFunction& function) const {
  function.locale = std::string(kName);
  function.env.emplace_back("LOCPATH", folder_);
}

}  // namespace ptyterm
