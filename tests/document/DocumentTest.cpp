// Documents as files hold them: the load rule, the file's line break, the encoding on the way in
// and out, loading from and writing to real files, and the messages of failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Document.h"
#include "tests/document/DocumentTestSupport.h"

namespace mirvak {

using namespace std::string_view_literals;
using mirvak_test::RenderLines;
using mirvak_test::ScratchFolder;
using mirvak_test::Visible;

namespace {

// Checks the document code in two stages: functions that turn bytes into lines and back in memory,
// then functions that read and write real files. Most tests loop over a table of named cases, with
// SCOPED_TRACE putting the case's name into any failure, and compare lines and bytes through
// RenderLines and Visible so that breaks and NUL bytes can be read. Tests on files own a
// ScratchFolder and set up or inspect its contents with plain binary streams, so the code under
// test is not used to check itself. Error messages are compared word for word, including the
// system's English text for an error code.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening for output cuts an existing file to nothing first, so empty bytes leave an empty file.
// The stream closes on return, so the bytes are in place before the next call reads the path.
void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The counter is an int because a byte-sized one could never reach 256 and the loop would not end.
std::string AllBytes() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

// Each break ends one line and starts another, so n breaks give n + 1 lines: "\n" gives two empty
// lines. Only the empty file differs, with no lines at all. CR LF counts as one break in that
// order alone: in "a\n\rb" the LF and the CR each break, which leaves an empty line between them.
TEST(LoadRule, CutsLinesAtEveryBreakAndAddsOneAfterAFinalBreak) {
  struct Case {
    const char* name;
    // A view made with the sv suffix carries its length, so the NUL bytes inside a literal count.
    // The expected text can be a plain C string because Visible writes a NUL as the four
    // characters \x00.
    std::string_view bytes;
    const char* lines;
  };
  const Case kCases[] = {
      {"empty file gives no lines", ""sv, ""},
      {"one line without break", "a"sv, "[a]"},
      {"CR LF", "a\r\nb"sv, "[a][b]"},
      {"final CR LF adds an empty line", "a\r\n"sv, "[a][]"},
      {"lone LF gives two empty lines", "\n"sv, "[][]"},
      {"lone CR gives two empty lines", "\r"sv, "[][]"},
      {"lone CR LF gives two empty lines", "\r\n"sv, "[][]"},
      {"lone CR", "a\rb"sv, "[a][b]"},
      {"lone LF", "a\nb"sv, "[a][b]"},
      {"mixed breaks", "a\r\nb\nc\rd"sv, "[a][b][c][d]"},
      {"LF CR gives an empty line between", "a\n\rb"sv, "[a][][b]"},
      {"CR CR LF", "a\r\r\nb"sv, "[a][][b]"},
      {"two CR LF in a row", "a\r\n\r\nb"sv, "[a][][b]"},
      {"final lone CR", "a\r"sv, "[a][]"},
      {"final LF CR", "a\n\r"sv, "[a][][]"},
      {"NUL is an ordinary byte", "a\0b\r\n\0"sv, "[a\\x00b][\\x00]"},
      {"byte-order mark stays at the start",
       "\xEF\xBB\xBF"
       "cats.\r\n"sv,
       "[\xEF\xBB\xBF"
       "cats.][]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RenderLines(TextLineList::FromFileText(std::string(c.bytes))), c.lines)
        << "bytes: " << Visible(c.bytes);
  }
}

// The earliest break decides, whatever follows: "a\nb\r\nc" gives LF although a CR LF comes later.
// A text without a break falls back to LF, so a document has a break to join its lines with.
TEST(LoadRule, FirstLineBreakOfAFile) {
  struct Case {
    const char* name;
    std::string_view bytes;
    const char* lineBreak;
  };
  const Case kCases[] = {
      {"CR LF", "a\r\nb\nc"sv, "\r\n"},
      {"LF", "a\nb\r\nc"sv, "\n"},
      {"CR", "a\rb\r\n"sv, "\r"},
      {"final CR", "a\r"sv, "\r"},
      {"LF CR", "a\n\rb"sv, "\n"},
      {"no break", "abc"sv, "\n"},
      {"empty", ""sv, "\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Visible(FirstLineBreak(c.bytes)), Visible(c.lineBreak));
  }
}

// The lines come out as UTF-8 whatever the file held: the Windows-1252 byte E9 becomes C3 A9. The
// break is looked for in the decoded text, so a UTF-16 file also yields plain "\r\n" and not its
// four-byte form.
TEST(ParseDocument, DecodesSplitsAndKeepsTheLineBreak) {
  struct Case {
    const char* name;
    std::string_view bytes;
    const char* lines;
    TextEncoding encoding;
    const char* lineBreak;
  };
  // Some literals are split in two because a hex escape takes in every hex digit after it: "\xBFa"
  // would be read as one escape. In the case of the mark before E9, the E9 is not valid UTF-8, so
  // the whole file counts as Windows-1252 and the three bytes of the mark stay in the text as
  // three characters. The surrogate pair D83D DE00 becomes the single four-byte character F0 9F 98
  // 80.
  const Case kCases[] = {
      {"UTF-8 with CR LF", "caf\xC3\xA9.\r\nx?\r\n"sv, "[caf\xC3\xA9.][x?][]", TextEncoding::Utf8,
       "\r\n"},
      {"Windows-1252 with LF", "caf\xE9.\nx?"sv, "[caf\xC3\xA9.][x?]", TextEncoding::Windows1252,
       "\n"},
      {"Windows-1252 euro sign", "\x80 5\r"sv, "[\xE2\x82\xAC 5][]", TextEncoding::Windows1252,
       "\r"},
      {"UTF-8 byte-order mark is not part of the first line",
       "\xEF\xBB\xBF"
       "a\r\nb"sv,
       "[a][b]", TextEncoding::Utf8WithMark, "\r\n"},
      {"a byte-order mark before bytes that are not UTF-8 is Windows-1252",
       "\xEF\xBB\xBF"
       "\xE9\n"sv,
       "[\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9][]", TextEncoding::Windows1252, "\n"},
      {"UTF-16 LE with its own CR LF",
       "\xFF\xFE"
       "a\0\r\0\n\0\xE9\0?\0"sv,
       "[a][\xC3\xA9?]", TextEncoding::Utf16Le, "\r\n"},
      {"UTF-16 BE with a lone CR and a pair of surrogates", "\xFE\xFF\0a\0\r\xD8\x3D\xDE\x00"sv,
       "[a][\xF0\x9F\x98\x80]", TextEncoding::Utf16Be, "\r"},
      {"UTF-16 mark alone", "\xFF\xFE"sv, "", TextEncoding::Utf16Le, "\n"},
      {"ASCII", "a"sv, "[a]", TextEncoding::Utf8, "\n"},
      {"empty", ""sv, "", TextEncoding::Utf8, "\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<Document> parsed = ParseDocument(std::string(c.bytes));
    // An assertion, not an expectation: the optional is dereferenced next, which is undefined when
    // it is empty.
    ASSERT_TRUE(parsed.has_value());
    const Document& document = *parsed;
    EXPECT_EQ(RenderLines(document.Lines), c.lines);
    EXPECT_EQ(document.Encoding, c.encoding);
    EXPECT_EQ(Visible(document.LineBreak), Visible(c.lineBreak));
  }
}

// A file with one kind of line break comes back byte for byte when its lines are joined by that
// break again, in its own encoding.
TEST(EncodeDocument, ParsedFilesComeBackByteForByte) {
  struct Case {
    const char* name;
    // Strings with NUL bytes are built with an explicit length, since a plain literal would end at
    // the first NUL. The length must match the bytes: the UTF-16 LE case is a two-byte mark and
    // seven two-byte units, 16 in all.
    std::string bytes;
  };
  // The Windows-1252 case holds 81, 8D, 8F, 90 and 9D, to which that code page assigns no
  // printable character; they must survive the trip as well.
  const Case kCases[] = {
      {"UTF-8 with final CR LF", "cats are animals.\r\nare cats animals?\r\n"},
      {"UTF-8 without final break", "a\nb"},
      {"CR only", "a\rb\r"},
      {"empty lines", "\n\n\n"},
      {"empty file", ""},
      {"Windows-1252", "Caf\xE9 \x80\x81\x8D\x8F\x90\x9D\xFF\r\nna\xEFve\r\n"},
      {"every byte except the breaks as Windows-1252",
       [] {
         // CR and LF are left out because all lines are joined by the one break the document
         // keeps, so a file with mixed breaks would not come back the same. The LF put between the
         // two halves is then the only break.
         std::string bytes;
         for (char byte : AllBytes()) {
           if (byte != '\r' && byte != '\n') bytes.push_back(byte);
         }
         return bytes + "\n" + bytes;
       }()},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "x\r\n"},
      {"NUL bytes", std::string("a\0b\n\0", 5)},
      {"UTF-16 LE", std::string("\xFF\xFEx\0\r\0\n\0\xAC\x20\0\0\r\0\n\0", 16)},
      {"UTF-16 BE with CR", std::string("\xFE\xFF\0x\0\r\xD8\x3D\xDE\x00\0\r", 12)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<Document> parsed = ParseDocument(std::string(c.bytes));
    ASSERT_TRUE(parsed.has_value());
    const Document& document = *parsed;
    // Old contents in the output string show that encoding replaces them and does not append.
    std::string bytes = "left over";
    std::string error;
    // The flag is false because a final break is already held as an empty last line: "a\r\n" is
    // [a][], and joining gives "a\r\n" again. With true, a second break would follow.
    ASSERT_TRUE(EncodeDocument(document, false, bytes, error)) << error;
    EXPECT_EQ(Visible(bytes), Visible(c.bytes));
  }
}

// With the flag set, the break also follows the last line, so two lines give two breaks. A
// character that the encoding lacks makes the call fail with a message; it is not replaced by a
// substitute.
TEST(EncodeDocument, BreakAfterLastLineAndEncodingFailure) {
  Document document;
  document.Lines = TextLineList({"caf\xC3\xA9", "x"});
  document.LineBreak = "\r\n";
  document.Encoding = TextEncoding::Windows1252;
  std::string bytes;
  std::string error;
  ASSERT_TRUE(EncodeDocument(document, true, bytes, error)) << error;
  EXPECT_EQ(Visible(bytes), Visible("caf\xE9\r\nx\r\n"));

  document.Lines = TextLineList({"\xD0\x96uk"});  // Cyrillic Zhe: Windows-1252 has no byte for it
  bytes = "unchanged";
  error.clear();
  EXPECT_FALSE(EncodeDocument(document, false, bytes, error));
  EXPECT_FALSE(error.empty());

  // The same lines pass once the encoding can hold them, so the refusal came from the encoding
  // alone.
  document.Encoding = TextEncoding::Utf8;
  ASSERT_TRUE(EncodeDocument(document, false, bytes, error));
  EXPECT_EQ(bytes, "\xD0\x96uk");
}

TEST(LoadDocument, ReadsARealFile) {
  ScratchFolder folder;
  const std::string path = folder.File("codes.txt");
  WriteFileBytes(path, "Caf\xE9 is a place.\r\nis caf\xE9 a place?\r\n");
  Document document;
  std::string error;
  ASSERT_TRUE(LoadDocument(path, document, error)) << error;
  EXPECT_EQ(RenderLines(document.Lines), "[Caf\xC3\xA9 is a place.][is caf\xC3\xA9 a place?][]");
  EXPECT_EQ(document.Encoding, TextEncoding::Windows1252);
  EXPECT_EQ(Visible(document.LineBreak), "\\r\\n");

  // The document still holds three lines from the first load, so a count of 0 shows that loading
  // replaces them.
  WriteFileBytes(path, "");
  ASSERT_TRUE(LoadDocument(path, document, error)) << error;
  EXPECT_EQ(document.Lines.Count(), 0) << "an empty file gives no lines";
}

// A failed load must leave the caller's document as it was, so that an open text is not lost to a
// bad path. The line "kept" stands for that text.
TEST(LoadDocument, FailureLeavesTheDocumentAndGivesTheMessage) {
  ScratchFolder folder;
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  const Case kCases[] = {
      {"missing file", folder.File("missing.txt"), "No such file or directory"},
      {"missing folder", folder.File("nowhere/codes.txt"), "No such file or directory"},
      {"a folder", folder.Path().string(), "Is a directory"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Document document;
    document.Lines = TextLineList({"kept"});
    std::string error;
    EXPECT_FALSE(LoadDocument(c.path, document, error));
    // The message ends without a full stop; FailureText, tested below, adds one where the last
    // character calls for it.
    EXPECT_EQ(error, "Cannot open file \"" + c.path + "\". " + c.reason);
    EXPECT_EQ(RenderLines(document.Lines), "[kept]");
  }
}

TEST(LoadDocument, MessageNamesTheFullPathOfARelativeName) {
  ScratchFolder folder;
  const std::filesystem::path before = std::filesystem::current_path();
  // The working directory belongs to the whole process. It is put back before the first
  // expectation and before the folder is removed, so later tests do not run in a folder that is
  // gone.
  std::filesystem::current_path(folder.Path());
  Document document;
  std::string error;
  const bool loaded = LoadDocument("codes.txt", document, error);
  // The expected path is taken from current_path and not from the folder, because the system
  // reports the working directory with symbolic links resolved, and the temporary folder may be
  // reached through one.
  const std::string full = (std::filesystem::current_path() / "codes.txt").string();
  std::filesystem::current_path(before);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(error, "Cannot open file \"" + full + "\". No such file or directory");
}

// The error code is an argument, so the wording is checked without causing a real failure.
TEST(FailureMessages, CannotOpenAndCannotWrite) {
  struct Case {
    const char* name;
    int errorCode;
    const char* reason;
  };
  const Case kCases[] = {
      {"missing", ENOENT, "No such file or directory"},
      {"denied", EACCES, "Permission denied"},
      {"folder", EISDIR, "Is a directory"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CannotOpenMessage("/tmp/x/codes.txt", c.errorCode),
              std::string("Cannot open file \"/tmp/x/codes.txt\". ") + c.reason);
    EXPECT_EQ(CannotWriteMessage("/tmp/x/codes.txt", c.errorCode),
              std::string("Cannot write file \"/tmp/x/codes.txt\". ") + c.reason);
  }
}

// The rule compares the last character with the full stop, 0x2E. A slash is 0x2F and gets one; a
// hyphen, 0x2D, does not. The comparison must be unsigned: the byte A9 would be negative as a
// signed char and count as below. An empty message stays empty.
TEST(FailureMessages, FullStopIsAddedAfterCharactersAboveIt) {
  struct Case {
    const char* name;
    std::string message;
    std::string shown;
  };
  const Case kCases[] = {
      {"letter", "Cannot open file", "Cannot open file."},
      {"digit", "error 5", "error 5."},
      {"slash is above the full stop", "a/", "a/."},
      {"full stop stays single", "done.", "done."},
      {"exclamation mark is below", "stop!", "stop!"},
      {"closing quote is below", "file \"x\"", "file \"x\""},
      {"closing parenthesis is below", "(x)", "(x)"},
      {"hyphen is below", "x-", "x-"},
      {"space is below", "x ", "x "},
      {"byte above 127 counts as high", "caf\xC3\xA9", "caf\xC3\xA9."},
      {"empty message", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureText(c.message), c.shown);
  }
}

// Text with a UTF-16 mark has no fallback: where a UTF-8 mark before bad bytes leads to
// Windows-1252, here the result is an empty optional. The bytes 3D D8 are the unit D83D in
// little-endian order, a high surrogate that needs a low one right after it.
TEST(ParseDocument, RefusesInvalidUtf16) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case kCases[] = {
      {"lone high surrogate, LE", std::string("\xFF\xFE\x3D\xD8x\0", 6)},
      {"lone low surrogate, BE", std::string("\xFE\xFF\xDE\x00", 4)},
      {"high surrogate at the end", std::string("\xFF\xFEx\0\x3D\xD8", 6)},
      {"odd number of bytes", std::string("\xFF\xFEx\0y", 5)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParseDocument(std::string(c.bytes)).has_value());
  }
}

TEST(ReadWholeFile, ReadsEveryByteWithTheFilesStamp) {
  ScratchFolder folder;
  const std::string path = folder.File("big.bin");
  std::string bytes;
  // 1200 times 256 gives 307200 bytes, with every byte value in them.
  for (int i = 0; i < 1200; ++i) bytes += AllBytes();  // several reads' worth
  WriteFileBytes(path, bytes);
  std::string read = "left over";
  FileStamp stamp;
  std::string error;
  ASSERT_TRUE(ReadWholeFile(path, read, stamp, error)) << error;
  // Compared inside EXPECT_TRUE so that a failure prints two sizes and not hundreds of thousands
  // of bytes.
  EXPECT_TRUE(read == bytes) << "read " << read.size() << " bytes of " << bytes.size();
  EXPECT_TRUE(stamp.Exists);
  EXPECT_EQ(stamp.Size, bytes.size());
}

// Reading with room to spare after the bytes gives every byte, whether the file's storage holds
// the size it claims or not (a sparse file), so the buffer is never sized from a claim alone.
TEST(ReadWholeFile, ReadsWithRoomToSpareWhateverTheFileClaims) {
  ScratchFolder folder;
  const std::string dense = folder.File("dense.bin");
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += AllBytes();
  WriteFileBytes(dense, bytes);
  const std::string sparse = folder.File("sparse.bin");
  WriteFileBytes(sparse, "");
  std::error_code resized;
  // Growing the file this way writes no data; the added 3145728 bytes read back as zeros, which
  // the second case expects.
  std::filesystem::resize_file(sparse, std::uintmax_t{3} << 20, resized);
  ASSERT_FALSE(resized) << resized.message();
  struct Case {
    const char* name;
    std::string path;
    std::string bytes;
  };
  const Case cases[] = {{"a file that holds its size", dense, bytes},
                        {"a sparse file", sparse, std::string(std::size_t{3} << 20, '\0')}};
  // Gives the extra room for a file of the given size: 76800 bytes ask for 38410 more. That room
  // must not show in the result, whose size has to equal the file's.
  const SpareRoom spare = [](std::size_t size) { return size / 2 + 10; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string read = "left over";
    FileStamp stamp;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(c.path, read, stamp, error, spare)) << error;
    EXPECT_TRUE(read == c.bytes) << "read " << read.size() << " bytes of " << c.bytes.size();
    EXPECT_EQ(stamp.Size, c.bytes.size());
  }
}

// A plain open of a FIFO for reading waits until a writer appears, so a reader that opened it that
// way would hang this test. /dev/null would otherwise pass for an empty file. A folder keeps the
// system's own reason, while the other two get a worded one.
TEST(ReadWholeFile, RefusesAtOnceWhatIsNotARegularFile) {
  ScratchFolder folder;
  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer will ever come
  std::filesystem::create_directory(folder.File("folder"));
  struct Case {
    const char* name;
    std::string path;
    std::string reason;
  };
  const Case kCases[] = {
      {"FIFO without a writer", fifo, "It is not a regular file"},
      {"character device", "/dev/null", "It is not a regular file"},
      {"folder", folder.File("folder"), "Is a directory"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    FileStamp stamp;
    std::string error;
    EXPECT_FALSE(ReadWholeFile(c.path, bytes, stamp, error));
    EXPECT_EQ(error, "Cannot open file \"" + c.path + "\". " + c.reason);
  }
}

// Here the reading succeeds and the decoding fails: after the mark stands a lone high surrogate.
// The refusal must reach the caller as a message and, as with a missing file, leave the document
// alone.
TEST(LoadDocument, InvalidUtf16IsRefusedWithItsReason) {
  ScratchFolder folder;
  const std::string path = folder.File("codes.txt");
  WriteFileBytes(path, std::string("\xFF\xFE\x3D\xD8", 4));
  Document document;
  document.Lines = TextLineList({"kept"});
  std::string error;
  EXPECT_FALSE(LoadDocument(path, document, error));
  EXPECT_EQ(error, "Cannot open file \"" + path + "\". It is not valid UTF-16 text");
  EXPECT_EQ(RenderLines(document.Lines), "[kept]");
}

TEST(WriteFileAtomically, WritesNewAndExistingFilesAndLeavesNoTemporary) {
  ScratchFolder folder;
  const std::string path = folder.File("codes.txt");
  const std::string bytes = AllBytes() + AllBytes();
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, bytes, error)) << error;
  EXPECT_TRUE(ReadFileBytes(path) == bytes) << "new file differs";

  // Shorter contents over longer ones: none of the 512 old bytes may remain behind the new five.
  ASSERT_TRUE(WriteFileAtomically(path, "short", error)) << error;
  EXPECT_EQ(ReadFileBytes(path), "short") << "replaced file differs";

  ASSERT_TRUE(WriteFileAtomically(path, "", error)) << error;
  EXPECT_EQ(ReadFileBytes(path), "");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"codes.txt"});
}

// A file that takes the old one's place through a rename brings its own mode, so the old mode has
// to be carried over. 0640 differs from the 0644 that a new file gets under the common umask of
// 022, so a forgotten mode shows.
TEST(WriteFileAtomically, KeepsTheModeOfAnExistingFile) {
  ScratchFolder folder;
  const std::string path = folder.File("codes.txt");
  WriteFileBytes(path, "old");
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "new", error)) << error;
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
}

TEST(WriteFileAtomically, FailureLeavesNoFileAndGivesTheMessage) {
  ScratchFolder folder;
  const std::string missing = folder.File("nowhere/codes.txt");
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(missing, "x", error));
  EXPECT_EQ(error, "Cannot write file \"" + missing + "\". No such file or directory");
  EXPECT_TRUE(folder.Names().empty());

  // A folder in the way of the rename: the temporary file must go again.
  std::filesystem::create_directory(folder.File("codes.txt"));
  error.clear();
  EXPECT_FALSE(WriteFileAtomically(folder.File("codes.txt"), "x", error));
  // A search that may only start at position 0 tests for a prefix. The reason after it is left
  // open.
  EXPECT_EQ(error.rfind("Cannot write file \"" + folder.File("codes.txt") + "\". ", 0), 0u)
      << error;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"codes.txt"});
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("codes.txt")));
}

TEST(WriteFileChecked, LeavesAFileChangedSinceItWasReadAlone) {
  ScratchFolder folder;
  const std::string path = folder.File("codes.txt");
  WriteFileBytes(path, "as read");
  Document document;
  std::string error;
  ASSERT_TRUE(LoadDocument(path, document, error)) << error;

  struct Case {
    const char* name;
    // The change runs between the load and the write, in the place of another program. It captures
    // path and folder by reference, so it may only be called while this test runs.
    std::function<void()> change;
  };
  // Each case changes something else: the size; the time alone, moved by five seconds so that a
  // coarse file clock still shows it; the file itself, with equal size and contents; and its
  // existence. Comparing sizes or contents alone would miss some of them.
  const Case kCases[] = {
      {"longer", [&] { WriteFileBytes(path, "as read, and more"); }},
      {"same size, a new time",
       [&] {
         WriteFileBytes(path, "as READ");
         std::filesystem::last_write_time(
             path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
       }},
      {"replaced by another file",
       [&] {
         WriteFileBytes(folder.File("other"), "as read");
         std::filesystem::rename(folder.File("other"), path);
       }},
      {"vanished", [&] { std::filesystem::remove(path); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a freshly written and loaded file, since the case before left it
    // changed and its stamp out of date.
    WriteFileBytes(path, "as read");
    ASSERT_TRUE(LoadDocument(path, document, error)) << error;
    c.change();
    // Taken after the change, so the later comparison shows that the refused write left the other
    // program's contents in place. A vanished file counts as empty text and must not come back
    // with "ours" in it.
    const std::string onDisk = std::filesystem::exists(path) ? ReadFileBytes(path) : "";
    error.clear();
    EXPECT_EQ(WriteFileChecked(path, "ours", &document.Stamp, error),
              WriteResult::ChangedSinceRead);
    EXPECT_EQ(error, "Cannot write file \"" + path +
                         "\". It was changed by another program since it was read");
    EXPECT_EQ(std::filesystem::exists(path) ? ReadFileBytes(path) : "", onDisk);
    EXPECT_LE(folder.Names().size(), 1u) << "a temporary file was left behind";
  }

  // Unchanged: written, and the new stamp is what a following write must match.
  WriteFileBytes(path, "as read");
  ASSERT_TRUE(LoadDocument(path, document, error)) << error;
  FileStamp written;
  EXPECT_EQ(WriteFileChecked(path, "ours", &document.Stamp, error, &written), WriteResult::Written)
      << error;
  EXPECT_EQ(ReadFileBytes(path), "ours");
  ASSERT_TRUE(written.Exists);
  EXPECT_NE(written, document.Stamp) << "a new file was written";
  // The same stamp is both what the file must match and where the new one goes, so the check has
  // to be finished before the stamp is overwritten.
  EXPECT_EQ(WriteFileChecked(path, "ours again", &written, error, &written), WriteResult::Written)
      << error;
  EXPECT_EQ(ReadFileBytes(path), "ours again");
  // The stamp in the document is not updated by writing: a caller that goes on using it is
  // refused, so it must carry the returned stamp forward.
  EXPECT_EQ(WriteFileChecked(path, "stale", &document.Stamp, error), WriteResult::ChangedSinceRead)
      << "the stamp of the first read no longer matches";
  EXPECT_EQ(ReadFileBytes(path), "ours again");
}

// A null stamp skips the comparison with an earlier read but not the check of the file's kind.
// Without that check, the rename could put a regular file in the place of a FIFO or a device. The
// link is refused here because it leads to the FIFO.
TEST(WriteFileChecked, ReplacesOnlyRegularFiles) {
  ScratchFolder folder;
  const std::string fifo = folder.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(fifo, folder.File("link"));
  std::filesystem::create_directory(folder.File("folder"));
  for (const std::string& path :
       {fifo, folder.File("link"), folder.File("folder"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_EQ(WriteFileChecked(path, "x", nullptr, error), WriteResult::Failed);
    EXPECT_EQ(error, "Cannot write file \"" + path + "\". It is not a regular file");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  // The same three names as before: nothing was replaced by a new entry and no temporary file
  // stayed.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"fifo", "folder", "link"}));
}

// 255 bytes is the usual limit for one file name, so a temporary name made by adding to the
// target's name would be too long. The second write covers replacing a file that exists.
TEST(WriteFileChecked, ATargetNameOf255BytesWorks) {
  ScratchFolder folder;
  const std::string path = folder.File(std::string(255, 'n'));
  std::string error;
  ASSERT_EQ(WriteFileChecked(path, "first", nullptr, error), WriteResult::Written) << error;
  ASSERT_EQ(WriteFileChecked(path, "second", nullptr, error), WriteResult::Written) << error;
  EXPECT_EQ(ReadFileBytes(path), "second");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{std::string(255, 'n')});
}

TEST(FullPath, ResolvesAgainstTheWorkingDirectory) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(FullPath("codes.txt"), cwd + "/codes.txt");
  EXPECT_EQ(FullPath("/etc/x.txt"), "/etc/x.txt");
}

}  // namespace

}  // namespace mirvak
