#include "engine/LiveDocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/LineBreaks.h"
#include "tests/engine/LiveDocumentCheck.h"

namespace mirvak {
namespace {

using mirvak_test::LiveDocumentDifference;

// Lines over a small vocabulary, so that edits keep meeting words that other sentences begin
// with: hierarchies, cycles, a rule that grows without end, link words alone (empty statements),
// case differences, several sentences on a line, the marker in either case, blank lines.
const char* const kLines[] = {
    "cats are mammals.",
    "mammals are animals.",
    "Cats are Animals?",
    "are cats animals?",
    "are animals cats?",
    "dogs are mammals. are dogs animals?",
    "animals are cats.",
    "x are x x.",
    "is x y?",
    "the.",
    "",
    "  ",
    "are mammals?",
    "MAMMALS ARE ANIMALS.",
    "y is a x.",
    "x.",
    "is y x? y are dogs.",
    "--------answers---------",
    "--------ANSWERS---------",
    "are the?",
    "birds are. are birds?",
};

// The pieces a user types one character at a time.
const char* const kTyped[] = {"a", "s", "x", " ", ".", "?", "\r\n", "e", "-", "c"};

class Editor {
 public:
  explicit Editor(std::uint32_t seed) : random_(seed) {}

  std::string Lines(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) text += "\r\n";
      text += kLines[Below(std::size(kLines))];
    }
    return text;
  }

  // A place in `text` that does not split a CR LF.
  std::size_t Place(const std::string& text) {
    for (;;) {
      const std::size_t at = Below(text.size() + 1);
      if (at == 0 || at == text.size() || !(text[at - 1] == '\r' && text[at] == '\n')) return at;
    }
  }

  // The start of a line of `text`, or its end.
  std::size_t LineStart(const std::string& text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '\r' && text[i + 1] == '\n') starts.push_back(i + 2);
    }
    starts.push_back(text.size());
    return starts[Below(starts.size())];
  }

  std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

 private:
  std::mt19937 random_;
};

struct Edit {
  std::size_t offset;
  std::size_t removed;
  std::string inserted;
};

// Random documents under random sequences of edits, each checked against a fresh run after every
// update: typing, pasting lines, deleting lines and ranges, undoing the last edit.
TEST(LiveDocument, AnswersAsAFreshRunAfterEveryEdit) {
  struct Case {
    const char* name;
    std::uint64_t budget;
    unsigned jobs;
  };
  const Case kCases[] = {
      {"no budget, one thread", kNoRunBudget, 1},
      {"default budget, two threads", kDefaultRunBudget, 2},
      {"budget spent by a runaway rule", 3000, 2},
      {"budget of a few records", 40, 1},
  };
  for (const Case& c : kCases) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      Editor editor(seed * 7919 + static_cast<std::uint32_t>(c.budget % 1000) + c.jobs);
      LiveDocument live;
      live.SetRunOptions(c.jobs, c.budget);
      live.SetText(editor.Lines(1 + editor.Below(12)));
      ASSERT_TRUE(live.Update());
      ASSERT_EQ(LiveDocumentDifference(live, c.budget), "") << live.Text();
      std::vector<Edit> undo;
      // Applies an edit and remembers its inverse, for an undo later.
      const auto apply = [&](const Edit& edit) {
        undo.push_back(Edit{edit.offset, edit.inserted.size(),
                            live.Text().substr(edit.offset, edit.removed)});
        live.Edit(edit.offset, edit.removed, edit.inserted);
      };
      const auto typed = [&] {
        return Edit{editor.Place(live.Text()), 0, kTyped[editor.Below(std::size(kTyped))]};
      };
      for (int step = 0; step < 60; ++step) {
        const std::string& text = live.Text();
        const std::size_t kind = editor.Below(10);
        if (kind < 5) {  // a character typed
          apply(typed());
        } else if (kind == 5) {  // lines pasted at a line's start, or after the last line
          const std::size_t at = editor.LineStart(text);
          std::string lines = editor.Lines(1 + editor.Below(4));
          if (at == text.size()) {
            lines.insert(0, kCrLf);
          } else {
            lines.append(kCrLf);
          }
          apply(Edit{at, 0, lines});
        } else if (kind == 6) {  // whole lines deleted
          const std::size_t a = editor.LineStart(text);
          const std::size_t b = editor.LineStart(text);
          apply(Edit{std::min(a, b), std::max(a, b) - std::min(a, b), ""});
        } else if (kind == 7) {  // a range deleted, or the character after a place
          const std::size_t a = editor.Place(text);
          const std::size_t b = editor.Below(3) == 0 ? editor.Place(text) : a;
          std::size_t end = std::max(a, b);
          if (a == b && end < text.size()) end += text[end] == '\r' ? 2 : 1;
          apply(Edit{std::min(a, b), std::min(end, text.size()) - std::min(a, b), ""});
        } else if (kind == 8 && !undo.empty()) {  // the last edit undone
          const Edit inverse = undo.back();
          undo.pop_back();
          live.Edit(inverse.offset, inverse.removed, inverse.inserted);
        } else {  // two edits before one update
          apply(Edit{editor.Place(text), 0, "are "});
          apply(typed());
        }
        if (editor.Below(8) == 0) {  // the caller types on: the update is cancelled first
          const std::atomic<bool> cancel{true};
          if (!live.Update(&cancel)) {
            EXPECT_FALSE(live.UpToDate());
          }
          if (editor.Below(2) == 0) apply(typed());  // and an edit comes before the next update
        }
        ASSERT_TRUE(live.Update());
        ASSERT_TRUE(live.UpToDate());
        const std::string difference = LiveDocumentDifference(live, c.budget);
        ASSERT_EQ(difference, "") << "step " << step << ", text:\n" << live.Text();
      }
    }
  }
}

// A text read whole (a new document, a text set again, an edit that reaches every sentence) is
// read as a run reads it: a last statement without a delimiter, which the run command ends with
// the line break before its marker; the marker on the first line; no text at all; a text set
// twice, or set while edits wait for an update. Checked after every update, on one thread and on
// two.
TEST(LiveDocument, ReadsAWholeTextAsARunDoes) {
  struct Case {
    const char* name;
    const char* first;    // set, then updated
    const char* edited;   // then reached by one edit, or nullptr
    const char* second;   // then set, or nullptr
    bool updateEachStep;  // else only the last step is updated after the first
  };
  const char* const kHierarchy =
      "cats are mammals.\r\nmammals are animals.\r\nare cats animals?\r\nare dogs animals?";
  const Case kCases[] = {
      {"a last statement without a delimiter", "are cats pets?\r\ncats are pets", nullptr, nullptr,
       true},
      {"blanks after the last delimiter", "are cats pets?\r\ncats are pets.\r\n  ", nullptr,
       nullptr, true},
      {"a last statement without a delimiter before the marker",
       "are cats pets?\r\ncats are pets\r\n--------ANSWERS---------\r\ndogs are pets.", nullptr,
       nullptr, true},
      {"a text of one statement and no delimiter", "x are x x", nullptr, nullptr, true},
      {"the marker on the first line",
       "--------answers---------\r\ncats are pets.\r\nare cats pets?", nullptr, nullptr, true},
      {"the marker alone", "--------answers---------", nullptr, nullptr, true},
      {"no text", "", nullptr, nullptr, true},
      {"blank lines alone", "\r\n  \r\n\r\n", nullptr, nullptr, true},
      {"an empty statement", "the.\r\nare cats pets?", nullptr, nullptr, true},
      {"a text set twice", kHierarchy, nullptr,
       "dogs are mammals.\r\nare dogs mammals?\r\nx are x x", true},
      {"the same text set again", kHierarchy, nullptr, kHierarchy, true},
      {"a text set after an update of an edit", kHierarchy,
       "cats are mammals.\r\ndogs are animals.\r\nare cats animals?\r\nare dogs animals?",
       "are dogs animals?\r\ndogs are animals", true},
      {"a text set while an edit waits", kHierarchy,
       "cats are mammals.\r\ndogs are animals.\r\nare cats animals?\r\nare dogs animals?",
       "are dogs animals?\r\ndogs are animals", false},
      {"no text set after a text", kHierarchy, nullptr, "", true},
      {"a text set after no text", "", nullptr, kHierarchy, true},
      {"an edit of every sentence", "cats are pets", "are cats pets?", nullptr, true},
      {"an edit that puts the marker first", kHierarchy,
       "--------answers---------\r\ncats are mammals.\r\nmammals are animals.\r\nare cats "
       "animals?\r\nare dogs animals?",
       kHierarchy, true},
  };
  for (const unsigned jobs : {1u, 2u}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(jobs) + " thread(s)");
      LiveDocument live;
      live.SetRunOptions(jobs, kDefaultRunBudget);
      live.SetText(c.first);
      ASSERT_TRUE(live.Update());
      EXPECT_EQ(LiveDocumentDifference(live, kDefaultRunBudget), "") << "first text";
      if (c.edited != nullptr) {
        live.EditTo(c.edited);
        if (c.updateEachStep) {
          ASSERT_TRUE(live.Update());
          EXPECT_EQ(LiveDocumentDifference(live, kDefaultRunBudget), "") << "edited";
        }
      }
      if (c.second != nullptr) {
        live.SetText(c.second);
        ASSERT_TRUE(live.Update());
        EXPECT_EQ(LiveDocumentDifference(live, kDefaultRunBudget), "") << "second text";
      }
      ASSERT_TRUE(live.Update());
      EXPECT_EQ(LiveDocumentDifference(live, kDefaultRunBudget), "") << "last";
      // The reading goes on by edits: a statement typed at the start, and taken away again.
      live.Edit(0, 0, "dogs are cats.\r\n");
      ASSERT_TRUE(live.Update());
      EXPECT_EQ(LiveDocumentDifference(live, kDefaultRunBudget), "") << "a statement typed";
      live.Edit(0, std::string_view("dogs are cats.\r\n").size(), "");
      ASSERT_TRUE(live.Update());
      EXPECT_EQ(LiveDocumentDifference(live, kDefaultRunBudget), "") << "the statement taken away";
    }
  }
}

// Nothing is searched again for an edit that changes no statement a search met: a blank line, a
// statement whose first word no question consults, the same text again.
TEST(LiveDocument, SearchesOnlyWhatAnEditCanChange) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::size_t removed;
    const char* inserted;
    std::size_t searched;
  };
  const std::string text =
      "cats are mammals.\r\nmammals are animals.\r\ndogs are pets.\r\n\r\nare cats animals?\r\n"
      "are dogs pets?\r\nare birds animals?";
  const Case kCases[] = {
      {"a blank line typed into", text.find("\r\n\r\n") + 2, 0, " ", 0},
      {"a statement no search meets", 0, 0, "fish are wet.\r\n", 0},
      {"a statement of a word one question meets", text.find("pets."), 4, "friends", 1},
      {"the first statement of the hierarchy", 9, 0, "small ", 1},
      {"a question", text.find("birds"), 5, "bird", 1},
      {"an empty statement", 0, 0, "the.\r\n", 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LiveDocument live;
    live.SetText(text);
    ASSERT_TRUE(live.Update());
    EXPECT_EQ(live.LastSearched(), 3u);
    live.Edit(c.offset, c.removed, c.inserted);
    ASSERT_TRUE(live.Update());
    EXPECT_EQ(live.LastSearched(), c.searched);
    EXPECT_EQ(LiveDocumentDifference(live, kDefaultRunBudget), "");
  }
}

}  // namespace
}  // namespace mirvak
