// The words of a document as the reader takes them: the word at a place, every place of a word,
// the statements that begin with it, and what the completion list offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/DocumentWords.h"
#include "document/RunCommand.h"
#include "engine/Reasoner.h"

namespace mirvak {

namespace {

std::string Slice(std::string_view text, TextRange range) {
  return std::string(text.substr(range.Offset, range.Length));
}

// The words found, each as its text, joined by "|".
std::string Words(std::string_view text, const std::vector<TextRange>& ranges) {
  std::string out;
  for (const TextRange& range : ranges) {
    if (!out.empty()) out += '|';
    out += Slice(text, range);
  }
  return out;
}

TEST(DocumentWords, TheWordAtAPlaceIsCutAsTheReaderCutsIt) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t offset;
    const char* word;
  };
  const Case kCases[] = {
      {"inside a word", "cats are animals.", 1, "cats"},
      {"just after a word", "cats are animals.", 4, "cats"},
      {"a comma belongs to the word", "cats, dogs are pets.", 2, "cats,"},
      {"a tab joins two words", "cats\tare animals.", 0, "cats\tare"},
      {"the line feed of a break is not part of it", "a.\r\ncats are b.", 5, "cats"},
      {"on the full stop the word before it", "cats are animals.", 16, "animals"},
      {"between two spaces no word", "cats  are", 5, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Slice(c.text, WordAt(c.text, c.offset)), c.word);
  }
}

TEST(DocumentWords, EveryPlaceOfAWordAsTheVocabularyMatchesIt) {
  const std::string text = "Cats are animals. \xC3\x84rzte are CATS.\r\nare cats, cats?\r\n" +
                           std::string(kAnswersMarker) + "\r\n\r\nare cats, cats? - maybe";
  const std::size_t end = AnswersMarkerOffset(text);
  EXPECT_EQ(text.substr(end, kAnswersMarker.size()), kAnswersMarker);
  // "cats," with its comma is another word; the answers below the marker are not the user's.
  EXPECT_EQ(Words(text, WordOccurrences(text, end, "cats")), "Cats|CATS|cats");
  // Unicode's folding, as the vocabulary's look-up.
  EXPECT_EQ(Words(text, WordOccurrences(text, end, "\xC3\xA4rzte")), "\xC3\x84rzte");
  EXPECT_EQ(AnswersMarkerOffset("no marker."), 10u);
}

// The marker line is found among lines cut by the line-break rule, whatever breaks the text uses,
// and only as a whole line.
TEST(DocumentWords, TheAnswersMarkerStandsOnALineOfItsOwn) {
  const std::string marker(kAnswersMarker);
  struct Case {
    const char* name;
    std::string text;
    std::size_t offset;
  };
  const Case kCases[] = {
      {"after CR LF", "a.\r\n" + marker + "\r\nb", 4},
      {"after a lone CR", "a.\r" + marker + "\rb", 3},
      {"after a lone LF", "a.\n" + marker, 3},
      {"after LF CR", "a.\n\r" + marker, 4},
      {"first line, in capitals", "--------ANSWERS---------\r\nb", 0},
      {"inside a line", "a. " + marker + "\r\nb", 30},
      {"none", "a.\r\n", 4},
      {"empty", "", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnswersMarkerOffset(c.text), c.offset);
  }
}

TEST(DocumentWords, TheStatementsThatBeginWithAWord) {
  Reasoner engine;
  const std::string text = "cats are mammals.\r\nmammals are animals. cats are pets.\r\nis a.";
  std::string report;
  engine.Run(text, report);
  const std::vector<std::size_t> found =
      StatementsBeginningWith(engine, engine.Words.IndexOf("cats"));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(Slice(text, StatementRange(engine, text, found[0])), "cats are mammals.");
  EXPECT_EQ(Slice(text, StatementRange(engine, text, found[1])), "cats are pets.");
}

TEST(DocumentWords, CompletionOffersTheWordsThatBeginWithTheTypedOnes) {
  Reasoner engine;
  std::string report;
  engine.Run(std::string_view("Cats are mammals. cattle are cows. are cats cows?\r\n"), report);
  engine.Run(std::string_view("cats are cats.\r\n"), report);  // a second "?" and no new words
  const auto offered = [&](std::string_view typed) {
    std::string out;
    for (std::string_view word : CompletionItems(engine.Words, typed)) {
      if (!out.empty()) out += '|';
      out += word;
    }
    return out;
  };
  // The vocabulary holds the words as the reader's normal form has them, A to Z lowered.
  EXPECT_EQ(offered("ca"), "cats|cattle");
  EXPECT_EQ(offered("CAT"), "cats|cattle");
  EXPECT_EQ(offered(""), "cats|are|mammals|cattle|cows");
  EXPECT_EQ(offered("x"), "");
  const std::string line = "cats are (mam";
  EXPECT_EQ(Slice(line, CompletedWord(line, line.size())), "mam");
  const std::string lines = "cats.\r\nmam";
  EXPECT_EQ(Slice(lines, CompletedWord(lines, lines.size())), "mam");
}

}  // namespace

}  // namespace mirvak
