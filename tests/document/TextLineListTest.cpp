// The line list held as one text must behave as the vector of lines does, operation by operation,
// and write the very bytes that EncodeDocument gives.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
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
  const std::string_view breaks[] = {"\n", "\r\n", "\r", "\n\r", "\n", "\r\r\n"};
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    text.append(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26));
    text.append(breaks[i % 6]);
  }
  return text;
}

const std::vector<TextCase>& Texts() {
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

std::vector<std::string> LinesOf(const TextLineList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list.Line(i));
  return lines;
}

// Both lists hold the same lines, and read the same text.
void ExpectSameLines(const TextLineList& list, const VectorLineList& expected) {
  ASSERT_EQ(list.Count(), expected.Count());
  EXPECT_EQ(RenderLines(LinesOf(list)), RenderLines(expected.Lines));
  EXPECT_EQ(Visible(list.ReadText()), Visible(expected.ReadText()));
  EXPECT_EQ(Visible(list.Text()), Visible(expected.ReadText()));
}

TEST(TextLineList, FromFileTextFollowsTheLoadRule) {
  for (const TextCase& c : Texts()) {
    SCOPED_TRACE(c.name);
    const TextLineList list = TextLineList::FromFileText(c.text);
    ExpectSameLines(list, VectorLineList(SplitFileLines(c.text)));
  }
}

TEST(TextLineList, WriteTextFollowsTheEditorsRule) {
  for (const TextCase& c : Texts()) {
    SCOPED_TRACE(c.name);
    TextLineList list = TextLineList::FromFileText("old line\nanother\r\n");
    VectorLineList expected({"old line", "another", ""});
    list.WriteText(c.text);
    expected.WriteText(c.text);
    ExpectSameLines(list, expected);
  }
}

TEST(TextLineList, WriteTextOfItsOwnText) {
  TextLineList list = TextLineList::FromFileText("a\nbb\nccc");
  list.WriteText(list.Text().substr(3));  // "bb\r\nccc", a view of the list's own text
  EXPECT_EQ(RenderLines(LinesOf(list)), "[bb][ccc]");
}

// Every operation of the run command, one after another, on lists loaded from each text.
TEST(TextLineList, EditsMatchTheVectorOfLines) {
  const std::string_view kLines[] = {"--------answers---------", "A", "", "b", "x? - yes"};
  for (const TextCase& c : Texts()) {
    SCOPED_TRACE(c.name);
    TextLineList list = TextLineList::FromFileText(c.text);
    VectorLineList expected(SplitFileLines(c.text));
    for (std::string_view line : kLines) {
      EXPECT_EQ(list.FindLine(line), expected.FindLine(line)) << "finding " << Visible(line);
    }
    const auto step = [&](const char* what, auto edit) {
      SCOPED_TRACE(what);
      edit(static_cast<LineList&>(list));
      edit(static_cast<LineList&>(expected));
      ExpectSameLines(list, expected);
    };
    if (expected.Count() > 2) step("delete a middle line", [](LineList& l) { l.DeleteLine(1); });
    if (expected.Count() > 0) {
      step("delete the last line", [](LineList& l) { l.DeleteLine(l.Count() - 1); });
    }
    if (expected.Count() > 1) step("delete the first line", [](LineList& l) { l.DeleteLine(0); });
    step("append the marker", [](LineList& l) { l.AppendLine(kAnswersMarker); });
    step("append an empty line", [](LineList& l) { l.AppendLine(""); });
    step("append bytes with a NUL", [](LineList& l) { l.AppendLine("n\0n"sv); });
    step("delete everything from the marker on", [](LineList& l) {
      const int marker = l.FindLine(kAnswersMarker);
      for (int i = l.Count() - 1; i >= marker; --i) l.DeleteLine(i);
    });
    step("delete every line", [](LineList& l) {
      while (l.Count() > 0) l.DeleteLine(l.Count() - 1);
    });
    step("append to no lines", [](LineList& l) { l.AppendLine("first"); });
  }
}

TEST(TextLineList, AStoppedRunLeavesTheLinesAndTheMarker) {
  // The run command takes the list's text out for the run; it must come back when the run stops.
  const std::string text = "cats are animals.\r\nare cats animals?\n";
  TextLineList list = TextLineList::FromFileText(text);
  VectorLineList expected(SplitFileLines(text));
  expected.AppendLine(kAnswersMarker);
  const std::atomic<bool> cancel{true};
  RunControl control;
  control.Cancel = &cancel;
  Reasoner engine;
  const RunSummary summary = RunCommand(engine, list, &control);
  EXPECT_TRUE(summary.Cancelled);
  ExpectSameLines(list, expected);
}

TEST(TextLineList, RunCommandGivesTheSameDocument) {
  for (const TextCase& c : Texts()) {
    SCOPED_TRACE(c.name);
    const std::string text = c.text + "\ncats are animals.\nare cats animals?\n" +
                             std::string(kAnswersMarker) + "\nold answer";
    TextLineList list = TextLineList::FromFileText(text);
    VectorLineList expected(SplitFileLines(text));
    Reasoner engineForList;
    Reasoner engineForVector;
    const RunSummary summary = RunCommand(engineForList, list);
    const RunSummary expectedSummary = RunCommand(engineForVector, expected);
    ExpectSameLines(list, expected);
    ASSERT_EQ(summary.Outcomes.size(), expectedSummary.Outcomes.size());
    for (std::size_t q = 0; q < summary.Outcomes.size(); ++q) {
      EXPECT_EQ(summary.Outcomes[q].Line, expectedSummary.Outcomes[q].Line) << "question " << q;
    }
  }
}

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

TEST(TextLineList, WriteLinesWritesWhatEncodeDocumentGives) {
  // Lines longer than the pieces the output is written in, cut inside two-byte characters.
  const std::string longLine = [] {
    std::string line;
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
    for (std::string_view lineBreak : kBreaks) {
      for (TextEncoding encoding : kEncodings) {
        SCOPED_TRACE(std::string(c.name) + ", break " + Visible(lineBreak) + ", " +
                     std::string(EncodingName(encoding)));
        Document document;
        document.Lines = SplitFileLines(c.text);
        document.LineBreak = std::string(lineBreak);
        document.Encoding = encoding;
        std::string expected;
        std::string expectedError;
        const bool encoded =
            EncodeDocument(document, /*breakAfterLast=*/true, expected, expectedError);

        const TextLineList list = TextLineList::FromFileText(c.text);
        std::string bytes;
        std::string error;
        const bool written = WriteLinesToString(list, lineBreak, encoding, bytes, error);
        EXPECT_EQ(written, encoded);
        EXPECT_EQ(error, expectedError);
        if (encoded) {
          EXPECT_TRUE(bytes == expected) << "differs from EncodeDocument";
        } else {
          EXPECT_EQ(Visible(bytes), "") << "nothing is written when the encoding fails";
        }
      }
    }
  }
}

TEST(TextLineList, TextWindows1252CannotHoldFailsAsEncodeDocumentDoes) {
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
    document.Lines = SplitFileLines(text);
    document.Encoding = TextEncoding::Windows1252;
    std::string expected;
    std::string expectedError;
    ASSERT_FALSE(EncodeDocument(document, true, expected, expectedError));

    std::string error;
    EXPECT_FALSE(list.CheckEncodable(TextEncoding::Windows1252, error));
    EXPECT_EQ(error, expectedError);
    std::string bytes;
    error.clear();
    EXPECT_FALSE(WriteLinesToString(list, "\n", TextEncoding::Windows1252, bytes, error));
    EXPECT_EQ(error, expectedError);
    EXPECT_EQ(bytes.size(), 0u) << "nothing is written";
  }
}

TEST(DocumentText, ParsesAsParseDocumentDoes) {
  const TextCase kCases[] = {
      {"UTF-8 with CR LF", "caf\xC3\xA9.\r\nx?\r\n"},
      {"UTF-8 with LF", "a\nb\n"},
      {"Windows-1252 with LF", "caf\xE9.\nx?"},
      {"Windows-1252 with lone CR", "\x80 5\r\x81\x8D\r"},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "a\r\nb"},
      {"NUL bytes", std::string("a\0b\n\0", 5)},
      {"UTF-16 LE", std::string("\xFF\xFEx\0\n\0\n\0", 8)},
      {"empty", ""},
  };
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Document expected = ParseDocument(c.text).value();
    const DocumentText document = ParseDocumentText(c.text).value();
    EXPECT_EQ(RenderLines(LinesOf(document.Lines)), RenderLines(expected.Lines));
    EXPECT_EQ(document.Encoding, expected.Encoding);
    EXPECT_EQ(Visible(document.LineBreak), Visible(expected.LineBreak));
  }
}

TEST(DocumentText, LoadsAndWritesFilesAsDocumentDoes) {
  const TextCase kCases[] = {
      {"UTF-8 with final CR LF", "cats are animals.\r\nare cats animals?\r\n"},
      {"LF", "a\nb"},
      {"CR", "a\rb\r"},
      {"Windows-1252", "Caf\xE9 \x80\x81\x8D\x8F\x90\x9D\xFF\r\nna\xEFve"},
      {"NUL bytes", std::string("a\0b\n\0", 5)},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBFx\r\ny"},
      {"UTF-16 BE, CR", std::string("\xFE\xFF\0x\0\r\0y", 8)},
  };
  ScratchFolder folder;
  const std::string path = folder.File("doc.txt");
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.text;
    }
    Document expected;
    DocumentText document;
    std::string error;
    ASSERT_TRUE(LoadDocument(path, expected, error)) << error;
    ASSERT_TRUE(LoadDocumentText(path, document, error)) << error;
    EXPECT_EQ(RenderLines(LinesOf(document.Lines)), RenderLines(expected.Lines));

    std::string expectedBytes;
    ASSERT_TRUE(EncodeDocument(expected, /*breakAfterLast=*/true, expectedBytes, error));
    ASSERT_EQ(WriteDocumentTextFile(path, document, error), WriteResult::Written) << error;
    EXPECT_EQ(Visible(ReadFile(path)), Visible(expectedBytes));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.txt"}) << "no temporary file left";
  }
}

TEST(DocumentText, FailuresGiveTheMessagesOfDocument) {
  ScratchFolder folder;
  const std::string missing = folder.File("missing.txt");
  Document expected;
  std::string expectedError;
  EXPECT_FALSE(LoadDocument(missing, expected, expectedError));
  DocumentText document;
  std::string error;
  EXPECT_FALSE(LoadDocumentText(missing, document, error));
  EXPECT_EQ(error, expectedError);
  error.clear();
  EXPECT_FALSE(LoadDocumentText(folder.Path().string(), document, error)) << "a folder";
  EXPECT_NE(error.find("Cannot open file"), std::string::npos) << error;

  // A text the file's encoding cannot hold leaves the file as it was.
  const std::string path = folder.File("doc.txt");
  {
    std::ofstream out(path, std::ios::binary);
    out << "caf\xE9\r\n";
  }
  ASSERT_TRUE(LoadDocumentText(path, document, error)) << error;
  ASSERT_EQ(document.Encoding, TextEncoding::Windows1252);
  document.Lines.AppendLine("\xD0\x96uk");
  error.clear();
  EXPECT_EQ(WriteDocumentTextFile(path, document, error), WriteResult::Failed);
  EXPECT_EQ(error, CannotEncodeMessage(TextEncoding::Windows1252));
  EXPECT_EQ(Visible(ReadFile(path)), Visible("caf\xE9\r\n"));

  // A file that cannot be written gives the message of WriteFileAtomically.
  const std::string unwritable = folder.File("no-folder/doc.txt");
  std::string writeError;
  EXPECT_FALSE(WriteFileAtomically(unwritable, "x", writeError));
  error.clear();
  document.Lines.DeleteLine(document.Lines.Count() - 1);
  document.Stamp = FileStamp{};  // a new name: no file was read there
  EXPECT_EQ(WriteDocumentTextFile(unwritable, document, error), WriteResult::Failed);
  EXPECT_EQ(error, writeError);
}

}  // namespace

}  // namespace mirvak
