// The document's lines held as one text: the load rule, every edit of the run command checked
// against plain vectors of lines, and the bytes written in each encoding and line break.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Document.h"
#include "document/LineList.h"
#include "document/RunCommand.h"
#include "document/TextLineList.h"
#include "tests/document/DocumentTestSupport.h"

namespace mirvak {

using namespace std::string_view_literals;
using mirvak_test::RenderLines;
using mirvak_test::ScratchFolder;
using mirvak_test::Visible;

namespace {

struct TextCase {
  const char* name;
  std::string text;
};

// Many lines with every kind of break, for the paths that move whole runs of lines.
std::string ManyMixedLines() {
  // Two of the entries are two breaks each: LF CR, and CR followed by CR LF. They leave an empty
  // line in between.
  const std::string_view breaks[] = {"\n", "\r\n", "\r", "\n\r", "\n", "\r\r\n"};
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    // The length runs from 0 to 6 letters while the breaks repeat every six rounds. As 7 and 6
    // share no factor, each length comes to stand before each entry of the table.
    text.append(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26));
    // Breaks of neighbouring rounds can join. Round 20 ends in CR, round 21 has no letters and
    // begins with LF, so the two make one CR LF; the expected lines must come from the split rule,
    // not from a count of rounds.
    text.append(breaks[i % 6]);
  }
  return text;
}

const std::vector<TextCase>& Texts() {
  // Built once and shared by reference, so a test that needs more texts has to copy the list
  // first. The case with NUL bytes gives its length, 9, because a plain literal would end at the
  // first NUL.
  static const std::vector<TextCase> kTexts = {
      {"empty", ""},
      {"one line", "a"},
      {"CR LF", "a\r\nb"},
      {"lone CR", "a\rb"},
      {"lone LF", "a\nb"},
      {"LF CR", "a\n\rb"},
      {"CR CR LF", "a\r\r\nb"},
      {"mixed", "a\r\nb\nc\rd\n\re"},
      {"final CR LF", "a\r\n"},
      {"final LF", "a\n"},
      {"final CR", "a\r"},
      {"final LF CR", "a\n\r"},
      {"break alone", "\r\n"},
      {"LF alone", "\n"},
      {"CR alone", "\r"},
      {"breaks only", "\n\r\n\r\r\n\n"},
      {"empty lines between", "a\r\n\r\n\r\nb"},
      {"lone breaks after CR LF lines", "a\r\nb\r\nc\nd\re"},
      {"NUL bytes", std::string("a\0b\r\nc\0\n\0", 9)},
      {"UTF-8", "caf\xC3\xA9\n\xE2\x82\xAC\r\n"},
      {"marker and answers", "x.\r\n--------ANSWERS---------\n\nx? - yes"},
      {"many mixed lines", ManyMixedLines()},
  };
  return kTexts;
}

// Reads the lines one at a time through Count and Line, so that this route can be compared with
// AllLines.
std::vector<std::string> LinesOf(const TextLineList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list.Line(i));
  return lines;
}

// The lines of `text` by the rule, spelt out: a line ends at CR LF, lone CR or lone LF; with
// `finalBreakAddsLine` a break at the very end leaves one more, empty line (a file), else none
// (a text written into the lines).
std::vector<std::string> SplitByTheRule(std::string_view text, bool finalBreakAddsLine) {
  std::vector<std::string> lines;
  // An empty text has no lines under either rule. The early return also keeps back() below from
  // being called on an empty string.
  if (text.empty()) return lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line.push_back(text[i]);
      continue;
    }
    // Stepping over the LF makes CR LF one break. LF CR is not joined, and CR CR LF is a lone CR
    // followed by one CR LF.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  const bool finalBreak = text.back() == '\r' || text.back() == '\n';
  // For "a\r\n" the line "a" is already stored and the current line is empty: it is added for a
  // file, giving two lines, and dropped for written text, giving one. Without a final break the
  // current line is the last one and is added under both rules.
  if (!finalBreak || finalBreakAddsLine) lines.push_back(line);
  return lines;
}

std::string JoinByCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

// The list holds `expected`, and its text is those lines joined by CR LF.
void ExpectLines(const TextLineList& list, const std::vector<std::string>& expected) {
  // Inside a helper the assertion leaves the helper alone, and the calling test goes on. It spares
  // the comparisons below when the counts already differ.
  ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
  EXPECT_EQ(RenderLines(LinesOf(list)), RenderLines(expected));
  EXPECT_EQ(RenderLines(list.AllLines()), RenderLines(expected));
  // ReadText and Text have to agree with the lines and with each other: CR LF between lines,
  // whatever breaks were loaded, and none after the last.
  EXPECT_EQ(Visible(list.ReadText()), Visible(JoinByCrLf(expected)));
  EXPECT_EQ(Visible(list.Text()), Visible(JoinByCrLf(expected)));
}

TEST(TextLineList, FromFileTextFollowsTheLoadRule) {
  for (const TextCase& c : Texts()) {
    SCOPED_TRACE(c.name);
    ExpectLines(TextLineList::FromFileText(c.text), SplitByTheRule(c.text, true));
  }
}

TEST(TextLineList, WriteTextAddsNoLineForAFinalBreak) {
  for (const TextCase& c : Texts()) {
    SCOPED_TRACE(c.name);
    // The old text loads as three lines, the last one empty because of its final break; none of
    // them may be left after the write.
    TextLineList list = TextLineList::FromFileText("old line\nanother\r\n");
    list.WriteText(c.text);
    ExpectLines(list, SplitByTheRule(c.text, false));
  }
}

TEST(TextLineList, WriteTextOfItsOwnText) {
  TextLineList list = TextLineList::FromFileText("a\nbb\nccc");
  // The argument points into the buffer that the call replaces, so the text has to be taken over
  // before the old one is changed or released. The list holds "a\r\nbb\r\nccc", and skipping 3
  // bytes drops "a" and its break.
  list.WriteText(list.Text().substr(3));  // "bb\r\nccc", a view of the list's own text
  EXPECT_EQ(RenderLines(LinesOf(list)), "[bb][ccc]");
}

// Every operation of the run command, one after another, on lists loaded from each text.
TEST(TextLineList, EditsActOnTheLines) {
  const std::string_view kLines[] = {"--------answers---------", "A", "", "b", "x? - yes"};
  for (const TextCase& c : Texts()) {
    SCOPED_TRACE(c.name);
    TextLineList list = TextLineList::FromFileText(c.text);
    // This plain vector gets the same edits as the list, and the two are compared along the way.
    std::vector<std::string> expected = SplitByTheRule(c.text, true);
    for (std::string_view line : kLines) {
      int first = -1;
      // The search stops at the first match, so of several equal lines the lowest index is
      // expected, and -1 if there is none.
      for (std::size_t i = 0; i < expected.size() && first < 0; ++i) {
        if (LinesEqualIgnoringCase(expected[i], line)) first = static_cast<int>(i);
      }
      EXPECT_EQ(list.FindLine(line), first) << "finding " << Visible(line);
    }
    // The check reads the whole list several ways. The long loops below skip it until their last
    // step, as comparing thousands of lines after each deletion would take quadratic time.
    const auto deleteLine = [&](int index, bool check = true) {
      list.DeleteLine(index);
      expected.erase(expected.begin() + index);
      if (check) ExpectLines(list, expected);
    };
    const auto appendLine = [&](std::string_view line) {
      list.AppendLine(line);
      expected.emplace_back(line);
      ExpectLines(list, expected);
    };
    // Takes out a middle, the last and the first line in turn, since the breaks to remove differ
    // at each place. The size is tested before each step, as some texts start with no line or a
    // single one.
    if (expected.size() > 2) deleteLine(1);
    if (!expected.empty()) deleteLine(static_cast<int>(expected.size()) - 1);
    if (expected.size() > 1) deleteLine(0);
    // For the shortest texts the list is empty by now, so this also covers appending to a list
    // without lines.
    appendLine(kAnswersMarker);
    EXPECT_EQ(list.LastLine(), kAnswersMarker);
    appendLine("");
    appendLine("n\0n"sv);
    const int marker = FindAnswersMarker(list);
    ASSERT_GE(marker, 0);
    EXPECT_EQ(
        Visible(list.TextFromLine(marker)),
        Visible(JoinByCrLf(std::vector<std::string>(expected.begin() + marker, expected.end()))));
    while (list.Count() > marker) deleteLine(list.Count() - 1, list.Count() == marker + 1);
    while (list.Count() > 0) deleteLine(list.Count() - 1, list.Count() == 1);
    // On a list that was emptied line by line, the first line must come without a break before it:
    // the text is "first", not "\r\nfirst".
    appendLine("first");
  }
}

TEST(TextLineList, AStoppedRunLeavesTheLinesAndTheMarker) {
  // The run command takes the list's text out for the run; it must come back when the run stops.
  const std::string text = "cats are animals.\r\nare cats animals?\n";
  TextLineList list = TextLineList::FromFileText(text);
  // Set before the run begins, so no question gets an answer.
  const std::atomic<bool> cancel{true};
  RunControl control;
  control.Cancel = &cancel;
  Reasoner engine;
  const RunSummary summary = RunCommand(engine, list, &control);
  EXPECT_TRUE(summary.Cancelled);
  // The third line is the empty one after the file's final break. The marker follows it although
  // the run was stopped, and the user's lines must be unchanged.
  ExpectLines(list, {"cats are animals.", "are cats animals?", "", std::string(kAnswersMarker)});
}

// Binary mode matters on Windows, where text mode would turn CR LF into LF and hide a wrong break.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What WriteLines hands out, collected.
bool WriteLinesToString(const TextLineList& list, std::string_view lineBreak, TextEncoding encoding,
                        std::string& bytes, std::string& error) {
  bytes.clear();
  return list.WriteLines(
      [&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
      },
      lineBreak, encoding, error);
}

TEST(TextLineList, WriteLinesEncodesEachLineFollowedByTheBreak) {
  // Lines longer than the pieces the output is written in, cut inside two-byte characters.
  const std::string longLine = [] {
    std::string line;
    // Three rounds add 5 bytes, so the 700,000 rounds make 1,166,666 bytes, more than the
    // 1,048,576 of one piece.
    for (int i = 0; i < 700000; ++i) line.append(i % 3 == 0 ? "x" : "\xC3\xA9");
    return line;
  }();
  std::vector<TextCase> texts = Texts();
  texts.push_back({"long lines", longLine + "\n" + longLine + "\r\nshort\n" + longLine});
  texts.push_back({"Windows-1252 characters", "\xE2\x82\xAC\xE2\x80\x9C \xC3\xBF\r\nx"});
  const std::string_view kBreaks[] = {"\n", "\r\n", "\r"};
  const TextEncoding kEncodings[] = {TextEncoding::Utf8, TextEncoding::Utf8WithMark,
                                     TextEncoding::Windows1252, TextEncoding::Utf16Le,
                                     TextEncoding::Utf16Be};
  for (const TextCase& c : texts) {
    const std::vector<std::string> lines = SplitByTheRule(c.text, true);
    for (std::string_view lineBreak : kBreaks) {
      for (TextEncoding encoding : kEncodings) {
        for (const bool breakAfterLast : {true, false}) {
          SCOPED_TRACE(std::string(c.name) + ", break " + Visible(lineBreak) + ", " +
                       std::string(EncodingName(encoding)) +
                       (breakAfterLast ? ", break after the last" : ""));
          std::string text;
          for (std::size_t i = 0; i < lines.size(); ++i) {
            // The expected text is joined with the break being tested, while the list itself holds
            // its lines joined by CR LF; WriteLines has to exchange the breaks as it writes.
            if (i != 0) text += lineBreak;
            text += lines[i];
          }
          // A document without lines gets no break, even when one is asked for after the last
          // line.
          if (breakAfterLast && !lines.empty()) text += lineBreak;
          const std::optional<std::string> encoded = EncodeText(text, encoding);
          // The mark is put in front here because EncodeText does not write it. The empty fallback
          // merely lets the line run when encoding fails; the result is compared only when it
          // succeeded.
          const std::string expected = std::string(ByteOrderMark(encoding)) + encoded.value_or("");

          const TextLineList list = TextLineList::FromFileText(c.text);
          std::string bytes;
          std::string error;
          bytes.clear();
          const bool written = list.WriteLines(
              [&bytes](std::string_view piece) {
                bytes.append(piece);
                return true;
              },
              lineBreak, encoding, error, breakAfterLast);
          EXPECT_EQ(written, encoded.has_value());
          if (encoded) {
            // Comparing inside EXPECT_TRUE keeps texts of several megabytes out of the failure
            // message.
            EXPECT_TRUE(bytes == expected) << "differs from the lines encoded whole";
            Document document;
            document.Lines = list;
            document.LineBreak = std::string(lineBreak);
            document.Encoding = encoding;
            std::string encodedDocument;
            // Encoding the document into one string must give the same bytes as handing them out
            // in pieces.
            ASSERT_TRUE(EncodeDocument(document, breakAfterLast, encodedDocument, error));
            EXPECT_TRUE(encodedDocument == expected) << "EncodeDocument differs";
          } else {
            EXPECT_EQ(error, CannotEncodeMessage(encoding));
            EXPECT_EQ(Visible(bytes), "") << "nothing is written when the encoding fails";
          }
        }
      }
    }
  }
}

// In the second case 1,500,000 letters stand before the bad character, so writing while checking
// would already have let out a first piece. In the third the euro sign starts at the last byte of
// the first 1,048,576 and runs past the cut; it can be encoded, and the failure must come from the
// letter after it.
TEST(TextLineList, TextWindows1252CannotHoldFailsBeforeAnythingIsWritten) {
  // The output is checked and written in pieces of 1 MiB.
  const TextCase kCases[] = {
      {"Cyrillic Zhe", "\xD0\x96uk"},
      {"CJK character after the first piece", std::string(1500000, 'a') + "\n\xE4\xB8\xAD"},
      {"euro sign across the cut, Zhe after it",
       std::string(1048575, 'a') + "\xE2\x82\xAC\xD0\x96"},
  };
  for (const auto& [name, text] : kCases) {
    SCOPED_TRACE(name);
    const TextLineList list = TextLineList::FromFileText(text);
    Document document;
    document.Lines = list;
    document.Encoding = TextEncoding::Windows1252;
    std::string expected;
    std::string expectedError;
    // Encoding into one string fails with a message, and the two calls below must give the same
    // one.
    ASSERT_FALSE(EncodeDocument(document, true, expected, expectedError));
    EXPECT_EQ(expectedError, CannotEncodeMessage(TextEncoding::Windows1252));

    std::string error;
    // The check can be made on its own, without an output to write to.
    EXPECT_FALSE(list.CheckEncodable(TextEncoding::Windows1252, error));
    EXPECT_EQ(error, expectedError);
    std::string bytes;
    // Cleared so that the message compared next is the one from WriteLines and not what
    // CheckEncodable left.
    error.clear();
    EXPECT_FALSE(WriteLinesToString(list, "\n", TextEncoding::Windows1252, bytes, error));
    EXPECT_EQ(error, expectedError);
    EXPECT_EQ(bytes.size(), 0u) << "nothing is written";
  }
}

// A final break in the file loads as one more, empty line, and writing puts a break after that
// line too. So "a\rb\r" loads as "a", "b" and "" and is written as "a\rb\r\r", while "a\nb" gains
// just its missing final break.
TEST(Document, WritesTheLoadedLinesEachFollowedByTheFilesBreak) {
  const struct {
    const char* name;
    std::string text;
    std::string written;
  } kCases[] = {
      {"UTF-8 with final CR LF", "cats are animals.\r\nare cats animals?\r\n",
       "cats are animals.\r\nare cats animals?\r\n\r\n"},
      {"LF", "a\nb", "a\nb\n"},
      {"CR", "a\rb\r", "a\rb\r\r"},
      {"Windows-1252", "Caf\xE9 \x80\x81\x8D\x8F\x90\x9D\xFF\r\nna\xEFve",
       "Caf\xE9 \x80\x81\x8D\x8F\x90\x9D\xFF\r\nna\xEFve\r\n"},
      {"NUL bytes", std::string("a\0b\n\0", 5), std::string("a\0b\n\0\n", 6)},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBFx\r\ny", "\xEF\xBB\xBFx\r\ny\r\n"},
      {"UTF-16 BE, CR", std::string("\xFE\xFF\0x\0\r\0y", 8),
       std::string("\xFE\xFF\0x\0\r\0y\0\r", 10)},
  };
  ScratchFolder folder;
  const std::string path = folder.File("doc.txt");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    {
      // The block closes the stream before the file is loaded, so the bytes are out of its buffer.
      // Truncating matters because the cases share one path and a shorter text may follow a longer
      // one.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.text;
    }
    Document document;
    std::string error;
    ASSERT_TRUE(LoadDocument(path, document, error)) << error;
    // The document goes back as it was loaded, so the break and the encoding used for writing are
    // those found in the file.
    ASSERT_EQ(WriteDocumentFile(path, document, error), WriteResult::Written) << error;
    EXPECT_EQ(Visible(ReadFile(path)), Visible(c.written));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.txt"}) << "no temporary file left";
  }
}

TEST(Document, FailuresGiveTheMessagesTheUserSees) {
  ScratchFolder folder;
  const std::string missing = folder.File("missing.txt");
  Document document;
  std::string error;
  EXPECT_FALSE(LoadDocument(missing, document, error));
  // Searching backwards from position 0 can match at the start alone, so this tests the beginning
  // of the message. What follows it is left open.
  EXPECT_EQ(error.rfind("Cannot open file \"" + missing + "\". ", 0), 0u) << error;
  error.clear();
  EXPECT_FALSE(LoadDocument(folder.Path().string(), document, error)) << "a folder";
  EXPECT_NE(error.find("Cannot open file"), std::string::npos) << error;

  // A text the file's encoding cannot hold leaves the file as it was.
  const std::string path = folder.File("doc.txt");
  {
    std::ofstream out(path, std::ios::binary);
    out << "caf\xE9\r\n";
  }
  ASSERT_TRUE(LoadDocument(path, document, error)) << error;
  // E9 followed by CR is not valid UTF-8, so the file is taken as Windows-1252, which has no byte
  // for the letter appended next.
  ASSERT_EQ(document.Encoding, TextEncoding::Windows1252);
  document.Lines.AppendLine("\xD0\x96uk");
  error.clear();
  EXPECT_EQ(WriteDocumentFile(path, document, error), WriteResult::Failed);
  EXPECT_EQ(error, CannotEncodeMessage(TextEncoding::Windows1252));
  // The text has to be encoded, or refused, before the file is touched; otherwise the old content
  // would be lost along with the failed write.
  EXPECT_EQ(Visible(ReadFile(path)), Visible("caf\xE9\r\n"));

  // A file that cannot be written gives the message of WriteFileAtomically.
  const std::string unwritable = folder.File("no-folder/doc.txt");
  std::string writeError;
  // The direct call supplies the expected message for this path, so the test need not spell it
  // out.
  EXPECT_FALSE(WriteFileAtomically(unwritable, "x", writeError));
  error.clear();
  // Takes out the appended line that cannot be encoded. With it still there, the encoding message
  // would come instead of the one about the path.
  document.Lines.DeleteLine(document.Lines.Count() - 1);
  document.Stamp = FileStamp{};  // a new name: no file was read there
  EXPECT_EQ(WriteDocumentFile(unwritable, document, error), WriteResult::Failed);
  EXPECT_EQ(error, writeError);
}

}  // namespace

}  // namespace mirvak
