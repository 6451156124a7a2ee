#pragma once
// A toolkit with field texts as data that records, in order, what the commands show.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/toolkit.h"

namespace hemu::testkit {

// Thrown by the recording fatal error so a test can see the command end there.
struct FatalErrorRaised : std::runtime_error {
  FatalErrorRaised(const std::string& message, int code)
      : std::runtime_error(message), code(code) {}
  int code;
};

struct MessageBoxShown {
  std::string text;
  unsigned style;
  std::string title;
  bool operator==(const MessageBoxShown& o) const {
    return text == o.text && style == o.style && title == o.title;
  }
};

class RecordingToolkit : public Toolkit {
 public:
  std::map<Field, std::string> fields;
  std::vector<Field> reads;  // fields in the order they were read
  std::vector<std::string> statuses;
  std::vector<MessageBoxShown> boxes;
  // Every status text and box in one sequence: "status:<text>" / "box:<text>"; other recording
  // stand-ins may add their own steps to it.
  std::vector<std::string> events;

  std::string read_field(Field field) override {
    reads.push_back(field);
    return fields[field];
  }
  void set_field(Field field, const std::string& text) override { fields[field] = text; }
  void set_caption(const std::string& text) override { caption = text; }
  void set_status(const std::string& text) override {
    statuses.push_back(text);
    events.push_back("status:" + text);
  }
  void set_dialog_title(const std::string& text) override { dialog_title = text; }
  void set_dialog_filter(const std::string& text) override { dialog_filter = text; }
  bool open_dialog() override { return dialog_result; }
  std::string dialog_file_name() override { return dialog_file; }
  void set_picture(const std::vector<std::uint8_t>& bytes) override { pictures.push_back(bytes); }
  void show_message_box(const std::string& text, unsigned style,
                        const std::string& title) override {
    boxes.push_back({text, style, title});
    events.push_back("box:" + text);
  }
  // Answers with the next of `answers`, "No" when the test gave none: a question the test did
  // not expect changes nothing.
  Answer ask(const std::string& text, unsigned style, const std::string& title) override {
    boxes.push_back({text, style, title});
    events.push_back("ask:" + text);
    if (answers.empty())
      return Answer::no;
    const Answer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  [[noreturn]] void fatal_error(const std::string& message, int code) override {
    events.push_back("fatal:" + message);
    throw FatalErrorRaised(message, code);
  }

  std::vector<Answer> answers;
  std::string caption;
  std::string dialog_title;
  std::string dialog_filter;
  bool dialog_result = false;
  std::string dialog_file;
  std::vector<std::vector<std::uint8_t>> pictures;
};

}  // namespace hemu::testkit
