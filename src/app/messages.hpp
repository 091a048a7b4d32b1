// Where a run's messages for the operator go: standard output in the
// program, a string in the tests. Not a C++ stream: setting up the streams
// (every locale facet) cost the program more memory than the rest of it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace korvane {

class Messages {
 public:
  virtual ~Messages() = default;
  virtual void Write(std::string_view text) = 0;
  // What was written has reached its destination.
  virtual void Flush() {}
};

inline Messages& operator<<(Messages& messages, std::string_view text) {
  messages.Write(text);
  return messages;
}
inline Messages& operator<<(Messages& messages, char c) {
  messages.Write(std::string_view(&c, 1));
  return messages;
}

// Messages kept as text.
class MessageText final : public Messages {
 public:
  void Write(std::string_view text) override { text_ += text; }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// Messages on a C stream (standard output), written through at Flush.
class StreamMessages final : public Messages {
 public:
  explicit StreamMessages(std::FILE* stream) : stream_(stream) {}
  void Write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stream_); }
  void Flush() override { std::fflush(stream_); }

 private:
  std::FILE* stream_;
};

}  // namespace korvane
