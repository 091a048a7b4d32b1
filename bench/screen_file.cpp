// A screen file: a header line, then per screen its 80 x 25 cells (character
// byte, attribute byte, row after row) and the cursor (row, column, shown).
#include "screen_file.hpp"

#include <cstdint>
#include <fstream>
#include <string_view>

namespace bench {
namespace {

constexpr std::string_view kHeader = "korvane screens 1\n";
constexpr std::size_t kCellBytes = 2 * kit::kScreenRows * kit::kScreenCols;
constexpr std::size_t kCursorBytes = 3;
constexpr std::size_t kScreenBytes = kCellBytes + kCursorBytes;

}  // namespace

bool WriteScreens(const std::string& path, const std::vector<ShownScreen>& screens) {
  std::string bytes(kHeader);
  for (const ShownScreen& shown : screens) {
    for (int row = 0; row < kit::kScreenRows; ++row) {
      for (int col = 0; col < kit::kScreenCols; ++col) {
        const kit::Cell& cell = shown.screen.At(row, col);
        bytes += static_cast<char>(cell.ch);
        bytes += static_cast<char>(cell.attr);
      }
    }
    bytes += static_cast<char>(shown.cursor.pos.row);
    bytes += static_cast<char>(shown.cursor.pos.col);
    bytes += static_cast<char>(shown.cursor.visible ? 1 : 0);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

std::optional<std::vector<ShownScreen>> ReadScreens(const std::string& path) {
  // Read in one go: the timed program reads this before its screens, and a
  // character at a time cost more than the rest of its own work.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return std::nullopt;
  if (!bytes.starts_with(kHeader) || (bytes.size() - kHeader.size()) % kScreenBytes != 0) return std::nullopt;
  std::vector<ShownScreen> screens;
  for (std::size_t at = kHeader.size(); at < bytes.size(); at += kScreenBytes) {
    ShownScreen shown;
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[at + i]); };
    for (int row = 0; row < kit::kScreenRows; ++row) {
      for (int col = 0; col < kit::kScreenCols; ++col) {
        const auto i = static_cast<std::size_t>(2 * (row * kit::kScreenCols + col));
        shown.screen.At(row, col) = kit::Cell{byte(i), byte(i + 1)};
      }
    }
    shown.cursor.pos.row = byte(kCellBytes);
    shown.cursor.pos.col = byte(kCellBytes + 1);
    shown.cursor.visible = byte(kCellBytes + 2) != 0;
    screens.push_back(shown);
  }
  return screens;
}

}  // namespace bench
