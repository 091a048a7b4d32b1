// Reads every file of the source tree (argument: its src/ folder) against the
// layer order: a file includes only the headers of its own layer and of the
// layers it stands on, never by a relative path or another layer's bare name,
// and no name of the terminal library appears above the backend.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace layer_includes {
namespace {

namespace fs = std::filesystem;

// One row of the layer table. Each name in standsOn must be the name of another row, since Checker
// looks it up with at(), and the rows must form no cycle, since StandsOn follows them recursively.
struct Layer {
  std::string name;
  std::vector<std::string> standsOn;  // the layers directly below it
  bool aboveBackend;                  // may name nothing of the terminal library
};

// The order the build links the layers in (src/CMakeLists.txt); what a layer
// stands on includes what those stand on.
const std::vector<Layer> kLayers = {
    {"kit", {}, true},           {"codes", {"kit"}, true},         {"term", {"kit", "codes"}, false},
    {"log", {}, true},           {"view", {"log", "kit"}, true},   {"app", {"view", "log", "kit"}, true},
    {"main", {"app", "term"}, false},
};

// Headers of ncurses and its terminfo and termcap parts.
const std::regex kLibraryHeader(
    R"((n?cursesw?/.*|n?curses[a-z]*\.h|term\.h|termcap\.h|term_entry\.h|tic\.h|unctrl\.h|panel\.h|menu\.h|form\.h|eti\.h))");

// Names the terminal library defines: its attribute, colour, line-drawing and
// key constants by their prefixes, and its routines, types and variables that
// no other code would be called by. Common words (move, clear, refresh, raw,
// echo) are left out: they name other things too.
const std::regex kLibraryPrefixed(R"((A|WA|ACS|WACS|COLOR|KEY)_[A-Z0-9_]+)");
// Compared with whole identifiers, so a longer name that merely contains one of these is not
// caught. Constants such as KEY_UP need no entry here: kLibraryPrefixed matches them.
const std::set<std::string> kLibraryNames = {
    "initscr", "newterm", "endwin", "isendwin", "set_term", "delscreen", "setupterm", "setterm",
    "set_curterm", "del_curterm", "restartterm", "cur_term", "tigetstr", "tigetnum", "tigetflag", "tparm",
    "tiparm", "tiparm_s", "tputs", "putp", "tgetent", "tgetstr", "tgetnum", "tgetflag", "tgoto", "mvcur",
    "vidputs", "vidattr", "vid_puts", "vid_attr", "termattrs", "term_attrs", "longname", "termname",
    "baudrate", "start_color", "has_colors", "can_change_color", "init_pair", "init_color",
    "init_extended_pair", "pair_content", "color_content", "use_default_colors", "assume_default_colors",
    "PAIR_NUMBER", "COLORS", "COLOR_PAIRS", "cbreak", "nocbreak", "noecho", "noraw", "nonl", "halfdelay",
    "nodelay", "notimeout", "intrflush", "keypad", "curs_set", "napms", "def_prog_mode", "def_shell_mode",
    "reset_prog_mode", "reset_shell_mode", "savetty", "resetty", "typeahead", "wrefresh", "wnoutrefresh",
    "doupdate", "redrawwin", "wredrawln", "touchwin", "untouchwin", "clearok", "idlok", "idcok", "immedok",
    "leaveok", "scrollok", "setscrreg", "wsetscrreg", "addch", "waddch", "mvaddch", "mvwaddch", "addstr",
    "waddstr", "mvaddstr", "mvwaddstr", "addnstr", "waddnstr", "mvaddnstr", "mvwaddnstr", "add_wch",
    "wadd_wch", "mvadd_wch", "mvwadd_wch", "addwstr", "waddwstr", "addnwstr", "waddnwstr", "mvaddwstr",
    "mvaddnwstr", "printw", "wprintw", "mvprintw", "mvwprintw", "attron", "attroff", "attrset", "wattron",
    "wattroff", "wattrset", "attr_on", "attr_off", "attr_set", "wattr_on", "wattr_off", "wattr_set",
    "color_set", "wcolor_set", "bkgd", "wbkgd", "bkgdset", "wbkgdset", "bkgrnd", "wbkgrnd", "standout",
    "standend", "wstandout", "wstandend", "getch", "wgetch", "mvgetch", "mvwgetch", "get_wch", "wget_wch",
    "ungetch", "unget_wch", "has_key", "keyname", "key_name", "define_key", "keybound", "newwin", "delwin",
    "subwin", "derwin", "newpad", "subpad", "prefresh", "pnoutrefresh", "mvwin", "stdscr", "curscr",
    "newscr", "wclear", "werase", "wclrtoeol", "wclrtobot", "clrtoeol", "clrtobot", "wmove", "wscrl",
    "resizeterm", "resize_term", "is_term_resized", "use_env", "use_tioctl", "setcchar", "getcchar",
    "cchar_t", "chtype", "attr_t", "WINDOW", "SCREEN", "TERMINAL", "mmask_t", "MEVENT", "getmouse",
    "mousemask", "unctrl", "wunctrl", "erasechar", "killchar", "erasewchar", "killwchar",
};

// An include directive as written: line counts from 1, and path is the text between the
// delimiters, which may be empty.
struct Include {
  int line;
  bool angled;
  std::string path;
};

// A file as the compiler reads it: its includes, and each line's code with
// comments taken out and the contents of string and character literals
// blanked, so that a name in a comment or a message is not taken for code.
struct Source {
  std::vector<Include> includes;
  // Row r holds line r + 1 of the file, which is how Check turns a row back into a line number.
  std::vector<std::string> code;
};

// The cast matters because isalnum is undefined for negative values, which a plain char holds for
// bytes above 0x7F on many platforms.
bool IsIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Goes through the text once, with i on the next unread character. Each branch consumes one whole
// construct, so a quote inside a comment, or a comment sign inside a string, is never taken for
// the start of something else.
Source Read(const std::string& text) {
  Source source;
  std::string line;
  int lineNo = 1;
  // Tells whether a '#' can still begin a directive. Spaces and comments leave it false, so an
  // indented #include is found, while a '#' later in a line is plain code.
  bool lineHasCode = false;
  const auto endLine = [&] {
    source.code.push_back(line);
    line.clear();
    ++lineNo;
    lineHasCode = false;
  };
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      endLine();
      ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      i += 2;
      while (i < n && !(text[i] == '*' && i + 1 < n && text[i + 1] == '/')) {
        // Lines inside the comment still get their rows, or every fault after it would be reported
        // too high up.
        if (text[i] == '\n') endLine();
        ++i;
      }
      i += 2;
      line += ' ';
    } else if (c == '#' && !lineHasCode) {
      static const std::regex kDirective(R"(#[ \t]*include[ \t]*([<"])([^>"\n]*)[>"])");
      std::smatch match;
      // Limits the match to this line. On a last line without a newline, find gives npos and
      // substr simply stops at the end of the text.
      const std::string rest = text.substr(i, text.find('\n', i) - i);
      if (std::regex_search(rest, match, kDirective, std::regex_constants::match_continuous)) {
        source.includes.push_back({lineNo, match[1] == "<", match[2]});
        // The path is left out of the code row, so that a header's name is judged by the include
        // rules and not as an identifier. What follows the directive on the line is read as usual.
        line += "#include";
        i += static_cast<std::size_t>(match.length(0));
      } else {
        line += c;
        ++i;
      }
      lineHasCode = true;
    } else if (c == '"') {
      // A raw string: R"delim( ... )delim", with any of its prefixes.
      std::size_t start = line.size();
      while (start > 0 && IsIdent(line[start - 1])) --start;
      // The prefix has already been copied to line as ordinary code, so it is found by walking
      // back over identifier characters. Taking the whole run keeps a name that only ends in R
      // from passing as a raw string's prefix.
      const std::string prefix = line.substr(start);
      if (prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR") {
        const std::size_t open = text.find('(', i);
        // For R"x(text)x" the delimiter between the quote and the parenthesis is x, so the literal
        // ends at )x" and nowhere before, whatever quotes or backslashes it holds.
        const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
        const std::size_t end = text.find(close, open);
        // Only the newlines matter here, to keep the rows in step. The min covers a literal that
        // is never closed, where end is npos.
        for (std::size_t k = i; k < std::min(end, n); ++k) {
          if (text[k] == '\n') endLine();
        }
        line += "\"\"";
        i = end == std::string::npos ? n : end + close.size();
      } else {
        line += '"';
        ++i;
        while (i < n && text[i] != '"' && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
        line += '"';
        ++i;
      }
      lineHasCode = true;
    } else if (c == '\'') {
      // A digit separator (1'000) or a character literal.
      std::size_t start = line.size();
      while (start > 0 && IsIdent(line[start - 1])) --start;
      // In 1'000 the run before the quote starts with a digit, so only the quote is dropped and
      // the number goes on as 1000. In L'a' the run starts with L, so a literal follows.
      if (start < line.size() && std::isdigit(static_cast<unsigned char>(line[start])) != 0) {
        ++i;
      } else {
        line += "''";
        ++i;
        while (i < n && text[i] != '\'' && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
        ++i;
      }
      lineHasCode = true;
    } else {
      line += c;
      // Whitespace alone is no code, so a directive may be indented.
      if (std::isspace(static_cast<unsigned char>(c)) == 0) lineHasCode = true;
      ++i;
    }
  }
  // A last line without a newline still gets its row; a text that ends in a newline gets no empty
  // extra one.
  if (!line.empty()) endLine();
  return source;
}

// Run first gathers the code files of all layers, then has Check read each of them. The order
// matters: a bare header name can be traced to its layer only when headers_ is complete.
class Checker {
 public:
  explicit Checker(fs::path root) : root_(std::move(root)), shown_(root_.filename().string()) {
    // The pointers stay valid because kLayers is constant and lives as long as the program.
    for (const Layer& layer : kLayers) byName_[layer.name] = &layer;
  }

  int Run() {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory()) {
        if (byName_.count(name) == 0) {
          Fault(Shown(entry.path()) + ": a folder that is no layer: give it its place in the layer order");
          continue;
        }
        for (const fs::directory_entry& inner : fs::directory_iterator(entry.path())) {
          if (inner.is_directory()) {
            Fault(Shown(inner.path()) + ": a layer is one flat folder; nothing builds what is in here");
          } else if (IsCode(inner.path())) {
            files.push_back(inner.path());
            // Source files are recorded along with headers, so including another layer's .cpp by
            // its bare name is reported too.
            headers_[name].insert(inner.path().filename().string());
          }
        }
      } else if (IsCode(entry.path())) {
        Fault(Shown(entry.path()) + ": a file outside every layer's folder");
      }
    }
    // Directory iteration has no defined order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) Check(file);
    return faults_ == 0 ? 0 : 1;
  }

 private:
  static bool IsCode(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".hpp" || ext == ".h" || ext == ".cc";
  }

  // Puts the root folder's own name in front of the path below it, so the output does not depend
  // on where the tree lies.
  std::string Shown(const fs::path& path) const {
    return (fs::path(shown_) / fs::relative(path, root_)).generic_string();
  }

  void Fault(const std::string& text) {
    std::printf("%s\n", text.c_str());
    ++faults_;
  }

  // Whether layer `from` may include the headers of layer `to`.
  bool StandsOn(const std::string& from, const std::string& to) const {
    // A layer may use its own headers. The rest is a search downwards: main reaches log through
    // app, although its own row does not list log.
    if (from == to) return true;
    for (const std::string& below : byName_.at(from)->standsOn) {
      if (StandsOn(below, to)) return true;
    }
    return false;
  }

  void Check(const fs::path& file) {
    // The folder's name is the layer's name. Run passes on only files from folders found in
    // byName_, so the lookup below succeeds.
    const std::string layer = file.parent_path().filename().string();
    const bool aboveBackend = byName_.at(layer)->aboveBackend;
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Source source = Read(text);
    const std::string where = Shown(file);

    for (const Include& include : source.includes) {
      // An empty path has no first part, and path.begin() is dereferenced further down.
      if (include.path.empty()) continue;
      const std::string at = where + ":" + std::to_string(include.line) + ": ";
      const std::string quoted = include.angled ? "<" + include.path + ">" : "\"" + include.path + "\"";
      // The whole path must match, so "term.h" is a library header while "kit/term.h" is left to
      // the layer rules.
      if (aboveBackend && std::regex_match(include.path, kLibraryHeader)) {
        Fault(at + layer + " is above the terminal backend and includes " + quoted +
              ", a header of the terminal library");
        continue;
      }
      const fs::path path(include.path);
      if (include.path.rfind("./", 0) == 0 || include.path.find("../") != std::string::npos) {
        // Resolved on the text alone, without asking the disk. In src/view/a.cpp, "../term/t.hpp"
        // becomes src/term/t.hpp and then term/t.hpp below the root, so other is "term".
        const fs::path target = (file.parent_path() / path).lexically_normal();
        const fs::path inRoot = target.lexically_relative(root_.lexically_normal());
        const std::string other = inRoot.empty() ? "" : inRoot.begin()->string();
        // Such an include can give two faults: the forbidden layer here, and the relative path
        // below even when the layer is allowed.
        if (byName_.count(other) != 0 && !StandsOn(layer, other)) {
          Fault(at + layer + " does not stand on " + other);
        }
        // The proper name is offered only when the target lies in a layer's folder.
        const std::string named = byName_.count(other) != 0 ? " (\"" + inRoot.generic_string() + "\")" : "";
        Fault(at + quoted + " is included by a relative path, which no layer uses: a header is named by its " +
              "layer's folder" + named + ", which only the layers that stand on it see");
        continue;
      }
      const std::string first = path.begin()->string();
      if (path.has_parent_path()) {
        // A first folder that is no layer, as in <sys/types.h>, is let through.
        if (byName_.count(first) != 0 && !StandsOn(layer, first)) Fault(at + layer + " does not stand on " + first);
        continue;
      }
      // A bare name from the file's own folder is in order, even if another layer has a file of
      // the same name.
      if (headers_[layer].count(include.path) != 0) continue;
      for (const Layer& other : kLayers) {
        // A name that no layer holds, such as <string>, matches nothing in this loop and gives no
        // fault.
        if (headers_[other.name].count(include.path) == 0) continue;
        if (StandsOn(layer, other.name)) {
          Fault(at + quoted + " is " + other.name + "'s header named without its folder: include it as \"" +
                other.name + "/" + include.path + "\"");
        } else {
          Fault(at + quoted + " is " + other.name + "'s header named without its folder; " + layer +
                " does not stand on " + other.name);
        }
      }
    }

    // The layers term and main stop here: their includes are checked, but they may name the
    // terminal library.
    if (!aboveBackend) return;
    static const std::regex kIdentifier(R"([A-Za-z_][A-Za-z0-9_]*)");
    for (std::size_t row = 0; row < source.code.size(); ++row) {
      const std::string& code = source.code[row];
      // Takes whole identifiers, and each occurrence is a fault of its own, so a name used twice
      // on a line is reported twice.
      for (std::sregex_iterator it(code.begin(), code.end(), kIdentifier), end; it != end; ++it) {
        const std::string name = it->str();
        if (kLibraryNames.count(name) != 0 || std::regex_match(name, kLibraryPrefixed)) {
          Fault(where + ":" + std::to_string(row + 1) + ": " + layer +
                " is above the terminal backend and names " + name + ", a name of the terminal library");
        }
      }
    }
  }

  // Must stay declared before shown_: members are initialised in this order, and shown_ is made
  // from root_.
  const fs::path root_;
  const std::string shown_;
  std::map<std::string, const Layer*> byName_;
  // Code file names by layer, without their folder; filled by Run and looked up by Check.
  std::map<std::string, std::set<std::string>> headers_;
  int faults_ = 0;
};

}  // namespace
}  // namespace layer_includes

// The exit status is 0 when the tree keeps the rules, 1 when a fault was printed, and 2 for a
// wrong call.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: layer_includes SRC_FOLDER\n");
    return 2;
  }
  return layer_includes::Checker(argv[1]).Run();
}
