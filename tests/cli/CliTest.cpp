// mirvak as a user runs it: the real binary, real files in a fresh folder, real pipes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/base/BaseTestSupport.h"
#include "tests/cli/MirvakProcess.h"

// Whether this build runs under AddressSanitizer, whose shadow memory is counted in a process's
// size and needs more address space than a small limit allows.
#if defined(__SANITIZE_ADDRESS__)
#define MIRVAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines __SANITIZE_ADDRESS__, Clang answers through __has_feature. The feature test has an
// #if of its own because a preprocessor without __has_feature could not parse the call on the line
// that asks whether it exists.
#define MIRVAK_UNDER_ASAN 1
#endif
#endif

namespace mirvak {

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using mirvak_test::Visible;

// The marker in the exact form a run writes. A run also takes "--------ANSWERS---------" in
// capitals as the start of old answers and writes it back in this form.
const std::string kMarker = "--------answers---------";
// The line break belongs to the constant, so a match covers the whole usage line and not just its
// beginning.
const std::string kUsageLine = "Usage: mirvak [OPTIONS] [FILE]\n";

// The first line break of `bytes`, or LF when there is none.
std::string FirstBreak(std::string_view bytes) {
  // A CR as the last byte has nothing after it, so the length is checked before the next byte is
  // read. "a\r" gives CR, "a\r\nb\n" gives CR LF, and "a\n\rb" gives LF.
  const std::size_t at = bytes.find_first_of("\r\n");
  if (at == std::string_view::npos || bytes[at] == '\n') return "\n";
  return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? "\r\n" : "\r";
}

// `bytes` with every CR LF, lone CR and lone LF written as `lineBreak`.
std::string WithBreaks(std::string_view bytes, std::string_view lineBreak) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      text += lineBreak;
      // The LF of a CR LF pair is skipped, so the pair counts as one break. LF followed by CR
      // stays two breaks, as the program treats it.
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      text += bytes[i];
    }
  }
  return text;
}

// ASCII text as UTF-16 with its byte-order mark.
std::string Utf16(std::string_view ascii, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // One byte becomes one code unit of two bytes: 'a' is 61 00 in little endian and 00 61 in big
  // endian. This holds for ASCII; the bytes of a longer UTF-8 character would each become a
  // character of their own.
  for (const char c : ascii) {
    bytes += bigEndian ? '\0' : c;
    bytes += bigEndian ? c : '\0';
  }
  return bytes;
}

// Gives each test a fresh folder and runs the real binary in it, so tests pass relative file names
// to the program while WriteFile and ReadFile work on full paths below folder_. Options such as
// the time-out are read from the fixture at each run, so a test may change them before its first
// call. TearDown takes back what Lock did and deletes the folder.
class MirvakCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "mirvak-cli-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a string it may change. ASSERT ends
    // the set-up here, since nothing after it makes sense without the folder.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
    folder_ = fs::canonical(pattern);
    // Readable by all, so a child without root rights can reach the files in it.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  }

  void TearDown() override {
    std::error_code ignored;
    // The rights come back before the deletion: entries of a folder without write permission
    // cannot be removed by an ordinary user. Both calls take an error code, so a failed clean-up
    // neither throws nor fails the test.
    for (const fs::path& locked : locked_) {
      fs::permissions(locked, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(folder_, ignored);
  }

  // Binary mode keeps CR, LF and NUL as given. An existing file is truncated and written again,
  // which tests use to restore a document after an in-place run. A name may lead through a
  // subfolder, which must already exist.
  fs::path WriteFile(const fs::path& name, std::string_view bytes) {
    const fs::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
    return path;
  }

  // A file that cannot be opened reads as an empty string without a failure, so a test that
  // depends on the file being there must check that itself.
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Runs mirvak in the test's folder. Without root, the program is a copy that any user can
  // reach: the build folder may lie below a home folder that others cannot enter.
  ProcessResult Mirvak(const std::vector<std::string>& arguments, std::string_view input = {},
                       bool withoutRoot = false) {
    ProcessOptions options;
    options.WorkingDirectory = folder_;
    options.WithoutRoot = withoutRoot;
    options.Timeout = timeout_;
    // The copy is needed only where the child really changes its user, which is when the tests run
    // as root. An ordinary user runs the built binary even with withoutRoot set.
    const std::string program =
        withoutRoot && ::geteuid() == 0 ? ReachableProgram() : MIRVAK_BINARY;
    return RunProcess(program, arguments, input, options);
  }

  // Runs a shell command line with "$0" standing for mirvak.
  ProcessResult Shell(const std::string& commandLine) {
    // The first argument after the command text of "sh -c" becomes $0. Passing the path this way
    // spares the command line from quoting it, as long as the commands write "$0" in double
    // quotes.
    ProcessOptions options;
    options.WorkingDirectory = folder_;
    options.Timeout = timeout_;
    return RunProcess("/bin/sh", {"-c", commandLine, MIRVAK_BINARY}, {}, options);
  }

  // A copy of mirvak in a fresh folder that every user may enter, made once.
  static std::string ReachableProgram() {
    // Made on the first call, as a function's static object, and removed by its destructor when
    // the test program exits. If mkdtemp fails, both paths stay empty and the caller falls back to
    // the built binary.
    struct Copy {
      fs::path folder;
      fs::path program;
      Copy() {
        std::string pattern = "/tmp/mirvak-program-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder = pattern;
        program = folder / "mirvak";
        std::error_code error;
        // mkdtemp creates the folder with mode 0700, which no other user could enter, so the
        // rights are opened before the program is copied into it.
        fs::permissions(folder, fs::perms(0755), error);
        fs::copy_file(MIRVAK_BINARY, program, error);
        fs::permissions(program, fs::perms(0755), error);
      }
      ~Copy() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
      }
    };
    static const Copy copy;
    return copy.program.empty() ? std::string(MIRVAK_BINARY) : copy.program.string();
  }

  // Whether a run without root could not even start (the other user may not enter a folder on
  // the way to the program or the test's folder); the reason, or empty when it started.
  static std::string CouldNotStart(const ProcessResult& result) {
    // The exit code alone could be one that mirvak itself returned, so the message must match too.
    // Tests ask this before they check the result, and skip with the reason given here.
    if (result.ExitCode == kCannotDropRoot && result.Err == kCannotDropRootMessage) {
      return "running as root, and mirvak cannot be run as another user here";
    }
    if (result.ExitCode == kCannotStart && result.Err.starts_with(kCannotStartMessage)) {
      return "mirvak cannot be started as another user here: " + result.Err;
    }
    return {};
  }

  void Lock(const fs::path& folder) {
    // Recorded before the rights are taken away, so TearDown restores the folder even if the
    // change throws halfway. Only write rights go: the folder can still be entered and its files
    // read.
    locked_.push_back(folder);
    fs::permissions(folder,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  fs::path folder_;
  std::vector<fs::path> locked_;
  // The limit for one process, not for the whole test. Each test has a fixture object of its own,
  // so a test that shortens it does not affect the next.
  std::chrono::seconds timeout_{120};
};

// The process ended by itself, in time, with `exitCode`.
void ExpectExit(const ProcessResult& result, int exitCode) {
  // Three checks, because an exit code says little about a process that was killed. Signal must be
  // 0 even in the tests that send a signal: there the program has to catch it and exit with a code
  // by itself.
  EXPECT_FALSE(result.TimedOut);
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.ExitCode, exitCode) << "standard error: " << result.Err;
}

// Stricter than ExpectExit with 0: standard error must be empty. A run that cuts a search short
// exits with 0 but writes a note there, so tests with such questions call ExpectExit instead.
void ExpectSuccess(const ProcessResult& result) {
  ExpectExit(result, 0);
  EXPECT_EQ(result.Err, "");
}

// ---------------------------------------------------------------------------------------------
// The document after a run, on standard output.

struct DocumentCase {
  const char* name;
  std::string input;
  std::string output;
};

// In each output the lines come back with the first break used throughout, then one more break,
// the marker and a break. Below it a question is repeated from just after the sentence before it,
// so the space in " are animals cats?" and the break that shows as an empty line come along. The
// NUL case needs the s suffix, without which the text would end at its first NUL.
const std::vector<DocumentCase>& DocumentCases() {
  static const std::vector<DocumentCase> cases = {
      {"CR LF with a final break, two levels",
       "cats are mammals.\r\nmammals are animals.\r\nare cats animals?\r\n",
       "cats are mammals.\r\nmammals are animals.\r\nare cats animals?\r\n\r\n" + kMarker +
           "\r\n\r\nare cats animals? - yes\r\n"},
      {"LF without a final break, all three answers",
       "cats are animals.\nare cats animals? are animals cats? are dogs animals?",
       "cats are animals.\nare cats animals? are animals cats? are dogs animals?\n" + kMarker +
           "\n\nare cats animals? - yes\n are animals cats? - sometimes\n"
           " are dogs animals? - maybe\n"},
      {"CR only", "cats are animals.\rare cats animals?\r",
       "cats are animals.\rare cats animals?\r\r" + kMarker + "\r\rare cats animals? - yes\r"},
      {"LF then CR is two breaks", "cats.\n\rare cats dogs?",
       "cats.\n\nare cats dogs?\n" + kMarker + "\n\nare cats dogs? - yes\n"},
      {"old answers and the lines after them are replaced",
       "tom is a cat.\nis tom a cat?\n--------ANSWERS---------\nold answer\ndogs are cats.\n",
       "tom is a cat.\nis tom a cat?\n" + kMarker + "\n\nis tom a cat? - yes\n"},
      {"empty document", "", kMarker + "\n"},
      {"no question", "cats are animals.", "cats are animals.\n" + kMarker + "\n"},
      {"Windows-1252 stays Windows-1252",
       "caf\xe9s are hot.\r\n\x80\x81 is money.\r\nare caf\xe9s hot?",
       "caf\xe9s are hot.\r\n\x80\x81 is money.\r\nare caf\xe9s hot?\r\n" + kMarker +
           "\r\n\r\nare caf\xe9s hot? - yes\r\n"},
      {"UTF-8 keeps its byte-order mark and folds case",
       "\xEF\xBB\xBFnote.\n\xC3\x84rzte are people.\nare \xC3\xA4rzte people?",
       "\xEF\xBB\xBFnote.\n\xC3\x84rzte are people.\nare \xC3\xA4rzte people?\n" + kMarker +
           "\n\nare \xC3\xA4rzte people? - yes\n"},
      {"a UTF-8 byte-order mark is not part of the first word",
       "\xEF\xBB\xBF"
       "cats are mammals.\nare cats mammals?",
       "\xEF\xBB\xBF"
       "cats are mammals.\nare cats mammals?\n" +
           kMarker + "\n\nare cats mammals? - yes\n"},
      {"UTF-16 LE with CR LF", Utf16("cats are mammals.\r\nare cats mammals?\r\n", false),
       Utf16("cats are mammals.\r\nare cats mammals?\r\n\r\n" + kMarker +
                 "\r\n\r\nare cats mammals? - yes\r\n",
             false)},
      {"UTF-16 BE with LF", Utf16("cats are mammals.\nare cats mammals?", true),
       Utf16("cats are mammals.\nare cats mammals?\n" + kMarker + "\n\nare cats mammals? - yes\n",
             true)},
      {"NUL bytes are ordinary bytes", "a\0b are cats.\nare a\0b cats?\n\0"s,
       "a\0b are cats.\nare a\0b cats?\n\0\n"s + kMarker + "\n\nare a\0b cats? - yes\n"s},
  };
  return cases;
}

TEST_F(MirvakCli, PrintsTheDocumentAfterTheRunFromFileStandardInputAndDash) {
  for (const DocumentCase& c : DocumentCases()) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, because the last run of the case before replaced the file with
    // its output.
    const fs::path document = WriteFile("doc.txt", c.input);
    {
      SCOPED_TRACE("FILE");
      const ProcessResult result = Mirvak({"doc.txt"});
      ExpectSuccess(result);
      EXPECT_EQ(result.Out, c.output);
      EXPECT_EQ(ReadFile(document), c.input) << "the file must not change without -i";
    }
    {
      SCOPED_TRACE("standard input");
      const ProcessResult result = Mirvak({}, c.input);
      ExpectSuccess(result);
      EXPECT_EQ(result.Out, c.output);
    }
    {
      SCOPED_TRACE("\"-\"");
      const ProcessResult result = Mirvak({"-"}, c.input);
      ExpectSuccess(result);
      EXPECT_EQ(result.Out, c.output);
    }
    {
      // This run has to be the last of the four: it rewrites doc.txt, which the runs above must
      // find, or leave, unchanged.
      SCOPED_TRACE("-i writes what standard output shows");
      const ProcessResult result = Mirvak({"-i", "doc.txt"});
      ExpectSuccess(result);
      EXPECT_EQ(ReadFile(document), c.output);
    }
  }
}

TEST_F(MirvakCli, PassesADocumentLargerThanAPipeThroughStandardInputAndOutput) {
  std::string input;
  // The lines come to about 789 KB, while a Linux pipe holds 64 KiB by default. Input and output
  // therefore both pass in many parts, and neither side can rely on one read or write to move
  // everything.
  for (int i = 0; i < 40000; ++i) {
    input += 'c';
    input += std::to_string(i);
    input += " are animals.\n";
  }
  input += "are c12345 animals?";
  const ProcessResult result = Mirvak({}, input);
  ExpectSuccess(result);
  // The input has no final line break, so the one break before the marker also ends the question's
  // line.
  EXPECT_EQ(result.Out, input + "\n" + kMarker + "\n\nare c12345 animals? - yes\n");
}

// ---------------------------------------------------------------------------------------------
// In place.

struct InPlaceCase {
  const char* name;
  std::string before;
  std::string after;
};

// One Windows-1252 line with every byte that is not a line break or a sentence delimiter.
std::string EveryByteLine() {
  std::string line;
  // The counter is an int because a one-byte type could never reach 256. The four bytes left out
  // would split the line or end the sentence. A lone byte 80 after 7F is not valid UTF-8, which
  // keeps the document from being read as UTF-8.
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n' && byte != '.' && byte != '?') {
      line += static_cast<char>(byte);
    }
  }
  return line + " is odd.";
}

TEST_F(MirvakCli, InPlaceKeepsTheFilesLineBreaksAndEncoding) {
  // Mixed breaks are all turned into the first one: the case with CR LF and a later LF ends up
  // with CR LF throughout. Without a break in the input, the answer follows the marker's line with
  // just the space that stood before the question.
  const std::vector<InPlaceCase> cases = {
      {"LF stays LF", "cats are animals.\nare cats animals?\n",
       "cats are animals.\nare cats animals?\n\n" + kMarker + "\n\nare cats animals? - yes\n"},
      {"CR LF stays CR LF", "cats are animals.\r\nare cats animals?",
       "cats are animals.\r\nare cats animals?\r\n" + kMarker +
           "\r\n\r\nare cats animals? - yes\r\n"},
      {"CR stays CR", "cats are animals.\rare cats animals?\r",
       "cats are animals.\rare cats animals?\r\r" + kMarker + "\r\rare cats animals? - yes\r"},
      {"the first line break decides", "cats are animals.\r\nare cats animals?\n",
       "cats are animals.\r\nare cats animals?\r\n\r\n" + kMarker +
           "\r\n\r\nare cats animals? - yes\r\n"},
      {"no line break at all gives LF", "cats. are cats dogs?",
       "cats. are cats dogs?\n" + kMarker + "\n are cats dogs? - yes\n"},
      {"Windows-1252 stays Windows-1252",
       "caf\xe9s are hot.\r\n\x80 is money.\r\nare caf\xe9s hot?\r\n",
       "caf\xe9s are hot.\r\n\x80 is money.\r\nare caf\xe9s hot?\r\n\r\n" + kMarker +
           "\r\n\r\nare caf\xe9s hot? - yes\r\n"},
      {"every byte of a Windows-1252 line survives", EveryByteLine() + "\r\n",
       EveryByteLine() + "\r\n\r\n" + kMarker + "\r\n"},
      {"old answers are replaced",
       "cats.\r\nare cats dogs?\r\n" + kMarker + "\r\n\r\nare cats dogs? - maybe\r\nold.\r\n",
       "cats.\r\nare cats dogs?\r\n" + kMarker + "\r\n\r\nare cats dogs? - yes\r\n"},
  };
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path document = WriteFile("doc.txt", c.before);

    ProcessResult result = Mirvak({"-i", "doc.txt"});
    ExpectSuccess(result);
    EXPECT_EQ(result.Out, "") << "-i alone prints nothing";
    EXPECT_EQ(ReadFile(document), c.after);

    // The second run must recognise its own marker, drop what is below and write the same again.
    // The break before the marker must not grow: "?\n" becomes "?\n\n" plus marker once, and stays
    // so.
    SCOPED_TRACE("a second run changes nothing");
    result = Mirvak({"--in-place", "doc.txt"});
    ExpectSuccess(result);
    EXPECT_EQ(ReadFile(document), c.after);
  }
  // The folder was fresh and each case wrote the same name, so one entry means doc.txt and nothing
  // else.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
      << "no temporary file may be left behind";
}

TEST_F(MirvakCli, InPlaceWithAnswersOrJsonWritesTheFileAndPrintsTheAnswers) {
  const std::string before = "cats are animals.\r\nare dogs animals?";
  // The file keeps its CR LF in the part that is added, while the answers on standard output end
  // in a plain LF whatever the file uses.
  const std::string after = before + "\r\n" + kMarker + "\r\n\r\nare dogs animals? - maybe\r\n";
  const fs::path document = WriteFile("doc.txt", before);

  ProcessResult result = Mirvak({"doc.txt", "--answers", "-i"});
  ExpectSuccess(result);
  EXPECT_EQ(result.Out, "are dogs animals? - maybe\n");
  EXPECT_EQ(ReadFile(document), after);

  // The run above has already added the answers, so the document is put back; otherwise the second
  // run would not show that --json writes them too.
  WriteFile("doc.txt", before);
  result = Mirvak({"--json", "--in-place", "doc.txt"});
  ExpectSuccess(result);
  EXPECT_EQ(result.Out,
            "[\n  {\"line\": 2, \"question\": \"are dogs animals?\", \"answer\": \"maybe\", "
            "\"cut_short\": false}\n]\n");
  EXPECT_EQ(ReadFile(document), after);
}

TEST_F(MirvakCli, InPlaceKeepsTheFilesModeAndWritesThroughALink) {
  const std::string before = "cats.\nare cats dogs?\n";
  const std::string after = before + "\n" + kMarker + "\n\nare cats dogs? - yes\n";
  const fs::path document = WriteFile("doc.txt", before);
  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a file
  // created afresh without copying the mode would show.
  fs::permissions(document, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The link's target is relative and is resolved from the folder that holds the link. Moving a
  // new file onto the name link.txt would replace the link and leave doc.txt with its old text;
  // the checks below tell both apart.
  fs::create_symlink("doc.txt", folder_ / "link.txt");

  const ProcessResult result = Mirvak({"-i", "link.txt"});
  ExpectSuccess(result);
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.txt")) << "the link must stay a link";
  EXPECT_EQ(ReadFile(document), after);
  EXPECT_EQ(fs::status(document).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// ---------------------------------------------------------------------------------------------
// --answers and --json.

struct AnswersCase {
  const char* name;
  std::string document;
  std::string answers;
};

TEST_F(MirvakCli, AnswersPrintsOneLinePerQuestion) {
  // Three questions on one line become three lines, each without the space that the document form
  // keeps before it. The last case shows that the file's encoding is kept although its CR LF is
  // not.
  const std::vector<AnswersCase> cases = {
      {"three answers",
       "cats are animals.\nare cats animals? are animals cats? are dogs animals?\n",
       "are cats animals? - yes\nare animals cats? - sometimes\nare dogs animals? - maybe\n"},
      {"no question", "cats are animals.\n", ""},
      {"an indented question is trimmed", "cats.\n\t  are cats dogs?  \n",
       "are cats dogs? - yes\n"},
      {"old answers are not read",
       "cats are animals.\nare cats animals?\n" + kMarker + "\nare dogs animals?\n",
       "are cats animals? - yes\n"},
      {"Windows-1252 answers are Windows-1252", "caf\xe9s are hot.\r\nare caf\xe9s hot?",
       "are caf\xe9s hot? - yes\n"},
  };
  for (const AnswersCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path document = WriteFile("doc.txt", c.document);
    ProcessResult result = Mirvak({"--answers", "doc.txt"});
    ExpectSuccess(result);
    EXPECT_EQ(result.Out, c.answers);
    EXPECT_EQ(ReadFile(document), c.document);

    // The same bytes without a file name must give the same answers.
    result = Mirvak({"--answers"}, c.document);
    ExpectSuccess(result);
    EXPECT_EQ(result.Out, c.answers) << "from standard input";
  }
}

TEST_F(MirvakCli, JsonPrintsOneEscapedObjectPerQuestion) {
  const std::vector<AnswersCase> cases = {
      {"lines and verdicts",
       "cats are animals.\n\nare cats animals? are animals cats?\r\n  are dogs animals?",
       "[\n"
       "  {\"line\": 3, \"question\": \"are cats animals?\", \"answer\": \"yes\", "
       "\"cut_short\": false},\n"
       "  {\"line\": 3, \"question\": \"are animals cats?\", \"answer\": \"sometimes\", "
       "\"cut_short\": false},\n"
       "  {\"line\": 4, \"question\": \"are dogs animals?\", \"answer\": \"maybe\", "
       "\"cut_short\": false}\n"
       "]\n"},
      {"no question", "cats.", "[]\n"},
      {"quotes, backslashes and control characters are escaped",
       "is \"cats\" a\\b\tc\x01\0d\x1f\x7f?"s,
       "[\n  {\"line\": 1, \"question\": \"is \\\"cats\\\" "
       "a\\\\b\\u0009c\\u0001\\u0000d\\u001f\x7f?\""
       ", \"answer\": \"maybe\", \"cut_short\": false}\n]\n"},
      {"Windows-1252 text becomes UTF-8", "caf\xe9s are \"hot\".\r\nare caf\xe9s \"hot\"?",
       "[\n  {\"line\": 2, \"question\": \"are caf\xC3\xA9s \\\"hot\\\"?\", \"answer\": \"yes\", "
       "\"cut_short\": false}\n]\n"},
  };
  for (const AnswersCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is reused, so each case replaces the document of the one before.
    WriteFile("doc.txt", c.document);
    const ProcessResult result = Mirvak({"--json", "doc.txt"});
    ExpectSuccess(result);
    EXPECT_EQ(result.Out, c.answers);
  }
}

TEST_F(MirvakCli, SaysOnStandardErrorWhichQuestionWasCutShort) {
  // Rewriting x in (x, z) by this statement gives 1,030 times y and z, 1,031 words. That passes
  // the limit of 1,024 words in a single step, whereas "x are x x." needs many.
  std::string longStatement = "x are";
  for (int i = 0; i < 1030; ++i) longStatement += " y";
  // A rule of a thousand words, each of which can become either of two words: every record is a
  // new rule of a thousand words, so the search runs into its work long before its records.
  std::string choices = "x are";
  for (int i = 0; i < 1000; ++i) choices += " p";
  choices += ". p are q. p are r.";
  struct Case {
    const char* name;
    std::string statement;
    const char* bound;
  };
  const std::vector<Case> cases = {
      {"a rewritten rule longer than an expanded rule may be", longStatement + ".", "rule length"},
      {"a rule that grows by one word a level", "x are x x.", "rule length"},
      {"more work than one search may do", choices, "record count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("doc.txt", "cats are animals.\nare cats animals?\n" + c.statement + "\n  are x z?\n");
    const std::string notice = std::string(
                                   "doc.txt:4:3: note: the search for question 2 (\"are x "
                                   "z?\") was cut short by its ") +
                               c.bound + " bound; answered maybe\n";

    // The notice belongs to standard error in either output form, so the JSON stays parseable and
    // the printed document stays a document. The exit code stays 0, since a search cut short is
    // still answered.
    ProcessResult result = Mirvak({"--json", "doc.txt"});
    ExpectExit(result, 0);
    EXPECT_EQ(result.Err, notice);
    EXPECT_EQ(result.Out,
              "[\n"
              "  {\"line\": 2, \"question\": \"are cats animals?\", \"answer\": \"yes\", "
              "\"cut_short\": false},\n"
              "  {\"line\": 4, \"question\": \"are x z?\", \"answer\": \"maybe\", "
              "\"cut_short\": true}\n"
              "]\n");

    result = Mirvak({"doc.txt"});
    ExpectExit(result, 0);
    EXPECT_EQ(result.Err, notice);
    // Shows only the end of a long output on failure. The min keeps the start position from
    // wrapping round when the output is shorter than 80 bytes.
    EXPECT_TRUE(result.Out.ends_with("\n\nare cats animals? - yes\n\n  are x z? - maybe\n"))
        << result.Out.substr(result.Out.size() - std::min<std::size_t>(result.Out.size(), 80));
  }
  // Standard input is named as the warnings name it.
  const ProcessResult fromInput = Mirvak({"--answers", "-"}, "x are x x.\nare x z?\n");
  EXPECT_EQ(fromInput.Err,
            "<stdin>:2:1: note: the search for question 1 (\"are x z?\") was cut short by its rule "
            "length bound; answered maybe\n");
}

// ---------------------------------------------------------------------------------------------
// Answering on several threads, and stopping a run.

TEST_F(MirvakCli, EveryJobCountGivesTheSameOutput) {
  // A taxonomy with questions of every answer and some cut short, so that the threads' answers
  // and notices must come back in the document's order.
  std::ostringstream text;
  // Builds the chain k1 to k0, k2 to k1, up to k300 to k299, so a question's distance in the chain
  // is the difference of its two numbers.
  for (int i = 0; i < 300; ++i) text << 'k' << i + 1 << " are k" << i << ".\n";
  text << "x are x x.\n";
  // k20 reaches k0 through 20 statements, so a question in that direction is yes and its reverse
  // sometimes. For i = 287 and 294 the higher name, k307 or k314, is in no statement.
  for (int i = 0; i < 300; i += 7) {
    text << "are k" << i + 20 << " k" << i << "? are k" << i << " k" << i + 20 << "? are k" << i
         << " x?\n";
    // Joins in for i = 0, 70, 140, 210 and 280: five questions spread over the document whose
    // searches grow until they are cut short.
    if (i % 70 == 0) text << "are x z" << i << "?\n";
  }
  const std::string document = text.str();
  WriteFile("doc.txt", document);
  const ProcessResult one = Mirvak({"--jobs", "1", "--json", "doc.txt"});
  ExpectExit(one, 0);
  // Without at least one notice, comparing standard error below would compare empty strings and
  // prove nothing about the order of notices.
  ASSERT_NE(one.Err.find("cut short"), std::string::npos) << one.Err;
  // The entries cover a count in the next argument, after "=", and stuck to the short option, then
  // 0, and at last no option at all. Output and notices must match the single-thread run byte for
  // byte, so answers may not appear in the order in which threads finish.
  for (const std::vector<std::string>& jobs : std::vector<std::vector<std::string>>{
           {"--jobs", "4"}, {"-j", "2"}, {"--jobs=3"}, {"-j4"}, {"--jobs", "0"}, {}}) {
    std::vector<std::string> arguments = jobs;
    SCOPED_TRACE(arguments.empty() ? "no --jobs" : arguments[0] + " " + arguments.back());
    arguments.push_back("--json");
    arguments.push_back("doc.txt");
    const ProcessResult result = Mirvak(arguments);
    ExpectExit(result, 0);
    EXPECT_EQ(result.Out, one.Out);
    EXPECT_EQ(result.Err, one.Err);
  }
  // The loop compared JSON only; the printed document is put together in another form and must not
  // depend on the count either.
  const ProcessResult document1 = Mirvak({"-j", "1", "doc.txt"});
  const ProcessResult document4 = Mirvak({"-j", "4", "doc.txt"});
  EXPECT_EQ(document4.Out, document1.Out);
}

// Threads that the system will not start are no failure: the run answers on those it has, the
// calling thread at least, with the very answers of one thread. Each case once ended in an abort.
TEST_F(MirvakCli, ThreadsThatCannotStartChangeNoAnswer) {
#if defined(MIRVAK_UNDER_ASAN)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limits allow";
#else
  // More distinct questions than threads asked for, so that every thread is wanted.
  std::ostringstream taxonomy;
  for (int i = 0; i < 1500; ++i) taxonomy << 'k' << i + 1 << " are k" << i << ".\n";
  for (int i = 0; i < 1500; ++i)
    taxonomy << "are k" << i + 5 << " k" << i << "? are k" << i << " x?\n";
  WriteFile("taxonomy.txt", taxonomy.str());
  std::ostringstream runaway;
  runaway << "x are x x.\n";
  for (int i = 0; i < 20; ++i) runaway << "are x z" << i << "?\n";
  WriteFile("runaway.txt", runaway.str());
  struct Case {
    const char* name;
    const char* jobs;
    int addressSpaceKilobytes;
    const char* file;
  };
  // The numbers are in KiB, as ulimit -v takes them: 2 << 20 is 2 GiB and 40 << 10 is 40 MiB. With
  // the usual 8 MiB of stack per thread, 256 stacks alone would fill 2 GiB, so some threads cannot
  // be started.
  const Case cases[] = {
      {"1024 threads in 2 GiB", "1024", 2 << 20, "taxonomy.txt"},
      {"256 threads in 2 GiB", "256", 2 << 20, "taxonomy.txt"},
      {"one per core in 40 MB", "0", 40 << 10, "runaway.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected output comes from one thread without a limit on memory.
    const ProcessResult one = Mirvak({"-j", "1", "--answers", c.file});
    ExpectExit(one, 0);
    // "&&" keeps the program from running without its limit if ulimit fails. exec replaces the
    // shell, so the exit code and signal seen here are those of mirvak.
    const ProcessResult limited = Shell("ulimit -v " + std::to_string(c.addressSpaceKilobytes) +
                                        " && exec \"$0\" -j " + c.jobs + " --answers " + c.file);
    ExpectExit(limited, 0);
    EXPECT_EQ(limited.Out, one.Out);
    EXPECT_EQ(limited.Err, one.Err);
  }
#endif
}

// The run's budget: once the searches have spent it, every question not yet searched is answered
// maybe and named as cut short. It counts work, not time, so where it falls is the same for every
// number of threads.
TEST_F(MirvakCli, TheRunsBudgetCutsTheRestShortTheSameForEveryJobCount) {
  // Each "are x zI?" runs into the rule length after about half a million steps of work;
  // "are cats animals?" takes a handful.
  std::string text = "cats are animals.\nx are x x.\n";
  for (int i = 0; i < 6; ++i) text += "are x z" + std::to_string(i) + "?\n";
  text += "are cats animals?\n";
  WriteFile("doc.txt", text);

  // A budget of 0 means none. The six growing searches still meet their own bound, but the last
  // question is searched and gets its yes.
  const ProcessResult unbounded = Mirvak({"--budget", "0", "--answers", "doc.txt"});
  ExpectExit(unbounded, 0);
  EXPECT_EQ(unbounded.Err.find("budget"), std::string::npos) << unbounded.Err;
  EXPECT_NE(unbounded.Out.find("are cats animals? - yes"), std::string::npos);

  // A budget of a million steps: the first two questions spend it, so the rest are not searched.
  const ProcessResult one = Mirvak({"-j", "1", "--budget=1M", "--answers", "doc.txt"});
  ExpectExit(one, 0);
  EXPECT_NE(one.Err.find("doc.txt:9:1: note: question 7 (\"are cats animals?\") was not searched: "
                         "the run's work budget was spent; answered maybe\n"),
            std::string::npos)
      << one.Err;
  EXPECT_NE(one.Err.find("doc.txt:3:1: note: the search for question 1"), std::string::npos);
  EXPECT_NE(one.Out.find("are cats animals? - maybe"), std::string::npos);
  // The budget is written as 1000000 here and as 1M above, and both must mean the same. Standard
  // error is compared too, so the question at which the budget runs out may not shift with the
  // number of threads.
  for (const char* jobs : {"2", "3", "8", "0"}) {
    SCOPED_TRACE(jobs);
    const ProcessResult result =
        Mirvak({"-j", jobs, "--budget", "1000000", "--answers", "doc.txt"});
    ExpectExit(result, 0);
    EXPECT_EQ(result.Out, one.Out);
    EXPECT_EQ(result.Err, one.Err);
    const ProcessResult json =
        Mirvak({"-j", jobs, "--budget", "1M", "--json", "--explain", "doc.txt"});
    EXPECT_NE(json.Out.find("\"cut_short_by\": \"run budget\""), std::string::npos);
  }
  // The explanation still shows the question's rule but has no steps, as no search took place.
  const ProcessResult explained = Mirvak({"--budget", "1M", "--answers", "--explain", "doc.txt"});
  EXPECT_NE(
      explained.Out.find("are cats animals? - maybe\n    rule: (cats, animals)\n    no statement "
                         "decides it; the run's work budget was spent before its search\n"),
      std::string::npos)
      << explained.Out;

  struct Bad {
    std::vector<std::string> arguments;
    const char* problem;
  };
  // "2T" has a suffix that is not taken, "M" has a suffix without a number, and twenty nines are
  // about 10^20, above the 1.8 * 10^19 that 64 bits hold. The value is repeated in the message as
  // it was typed.
  const Bad bad[] = {
      {{"--budget"}, "--budget needs a number"},
      {{"--budget", "-1"},
       "--budget takes a whole number, optionally followed by k, M or G, not \"-1\""},
      {{"--budget=2T"},
       "--budget takes a whole number, optionally followed by k, M or G, not \"2T\""},
      {{"--budget", "99999999999999999999"},
       "--budget takes a whole number, optionally followed by k, M or G, not "
       "\"99999999999999999999\""},
      {{"--budget=M"},
       "--budget takes a whole number, optionally followed by k, M or G, not \"M\""},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.problem);
    const ProcessResult result = Mirvak(b.arguments);
    ExpectExit(result, 2);
    // Only the beginning is compared, up to the end of the first line, so text that follows the
    // problem does not matter.
    EXPECT_TRUE(result.Err.starts_with("mirvak: "s + b.problem + "\n")) << result.Err;
  }
}

// An empty FILE names no file: it is a usage problem, not standard input.
TEST_F(MirvakCli, AnEmptyFileNameIsAUsageProblem) {
  // A question is waiting on standard input. Had the empty name been taken for "-", it would have
  // been answered, so the empty output below is part of the check.
  const ProcessResult result = Mirvak({""}, "are cats animals?\n");
  ExpectExit(result, 2);
  EXPECT_TRUE(result.Err.starts_with("mirvak: the FILE name is empty; name standard input \"-\"\n"))
      << result.Err;
  EXPECT_EQ(result.Out, "");
}

// The CPU time, in clock ticks, that process `pid` has used, or -1 once it has ended (a
// zombie, or gone).
long CpuTicks(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command name, which stands in parentheses and may hold anything.
  const std::size_t close = stat.rfind(')');
  // A process that is gone has no stat file, so the text is empty and holds no parenthesis.
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  fields >> state;
  // A process that has ended keeps its entry under /proc as a zombie until its parent waits for
  // it. Its ticks no longer grow, so a caller waiting for a threshold must be told.
  if (state == "Z" || state == "X") return -1;
  std::string skipped;
  // The state just read is field 3. Skipping fields 4 to 13, ten of them, leaves the stream at 14
  // and 15, the user and the system time.
  for (int field = 4; field < 14; ++field) fields >> skipped;
  long user = 0;
  long system = 0;
  fields >> user >> system;
  return user + system;
}

TEST_F(MirvakCli, ASignalDuringTheRunStopsItAndWritesNothing) {
  // Every question runs into the search's bounds, so the run lasts far longer than the wait for
  // it to get going.
  std::string before = "x are x x.\n";
  for (int i = 0; i < 100000; ++i) before += "are x z" + std::to_string(i) + "?\n";
  struct Case {
    const char* name;
    int signalNumber;
    std::vector<std::string> arguments;
    int exitCode;
  };
  // The codes follow the shell's convention of 128 plus the signal number: SIGINT is 2 and gives
  // 130, SIGTERM is 15 and gives 143.
  const std::vector<Case> cases = {
      {"SIGINT, in place", SIGINT, {"-i", "doc.txt"}, 130},
      {"SIGINT, printing the document", SIGINT, {"doc.txt"}, 130},
      {"SIGINT, printing the answers on two threads",
       SIGINT,
       {"-j", "2", "--json", "doc.txt"},
       130},
      {"SIGTERM, in place", SIGTERM, {"--in-place", "doc.txt"}, 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path document = WriteFile("doc.txt", before);
    ProcessOptions options;
    options.WorkingDirectory = folder_;
    options.Timeout = timeout_;
    // Once the program has spent a fifth of a second of CPU time it is past its start and
    // reading, and answering.
    options.WhileRunning = [&c](int pid) {
      for (;;) {
        const long ticks = CpuTicks(pid);
        // Ends the wait if the program finishes or fails early; otherwise this loop would never
        // reach its threshold.
        if (ticks < 0) return;
        // Multiplying by 5 avoids a division: at 100 ticks a second the signal goes out from 20
        // ticks on. CPU time is used rather than the clock, so a busy machine does not bring the
        // signal before the program has got to work.
        if (ticks * 5 >= ::sysconf(_SC_CLK_TCK)) {
          ::kill(pid, c.signalNumber);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    const ProcessResult result = RunProcess(MIRVAK_BINARY, c.arguments, {}, options);
    ExpectExit(result, c.exitCode);
    // Even the run that prints must have written nothing: answers are not handed out as they are
    // found, so a reader never gets half a document.
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "mirvak: Run stopped; nothing was written.\n");
    EXPECT_EQ(ReadFile(document), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "a temporary file was left behind";
  }
}

// ---------------------------------------------------------------------------------------------
// Files that cannot be read or written.

TEST_F(MirvakCli, AFileThatCannotBeOpenedExitsWithOneAndTheSystemsReason) {
  fs::create_directory(folder_ / "folder");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string missing = (folder_ / "missing.txt").string();
  const std::string folder = (folder_ / "folder").string();
  // The message repeats the name as the user gave it, relative or full, with the system's own
  // reason after it. The folder cases matter because opening a folder for reading can succeed on
  // Linux and fail only at the first read.
  const std::vector<Case> cases = {
      {"missing, relative name",
       {"missing.txt"},
       "mirvak: missing.txt: No such file or directory\n"},
      {"missing, full path",
       {"--answers", missing},
       "mirvak: " + missing + ": No such file or directory\n"},
      {"missing, in place",
       {"-i", "missing.txt"},
       "mirvak: missing.txt: No such file or directory\n"},
      {"a folder", {"folder"}, "mirvak: folder: Is a directory\n"},
      {"a folder, in place", {"--json", "-i", "folder"}, "mirvak: folder: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = Mirvak(c.arguments);
    ExpectExit(result, 1);
    EXPECT_EQ(result.Err, c.message);
    EXPECT_EQ(result.Out, "");
  }
  // The in-place case is the one that could have left a new empty file under the missing name.
  EXPECT_FALSE(fs::exists(missing)) << "a failed run must not create the file";
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(MirvakCli, InPlaceIntoAFolderThatCannotBeWrittenExitsWithOneAndKeepsTheFile) {
  const std::string before = "cats are animals.\nare cats animals?\n";
  fs::create_directory(folder_ / "locked");
  // The document is written before the folder is locked, since afterwards an ordinary user could
  // not create it.
  const fs::path document = WriteFile("locked/doc.txt", before);
  Lock(folder_ / "locked");

  // Root passes over permission checks, so the run needs another user. When the tests run as an
  // ordinary user, the document itself is still writable to its owner, and the folder's missing
  // write right alone must stop the run.
  const ProcessResult result = Mirvak({"-i", "locked/doc.txt"}, {}, /*withoutRoot=*/true);
  // Comes before the other checks: if the program never started, the exit code says nothing about
  // how it treats the folder.
  if (const std::string reason = CouldNotStart(result); !reason.empty()) GTEST_SKIP() << reason;
  ExpectExit(result, 1);
  EXPECT_EQ(result.Err, "mirvak: locked/doc.txt: Permission denied\n");
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(ReadFile(document), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "locked"), fs::directory_iterator()), 1);
}

TEST_F(MirvakCli, WhatIsNotARegularFileIsRefusedAtOnce) {
  timeout_ = std::chrono::seconds(20);  // a FIFO without a writer must not be waited on
  const fs::path fifo = folder_ / "fifo";
  // If the FIFO could not be made, the cases would only test a missing file, so the test ends
  // here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string path;
  };
  // /dev/null can be read and written without an error, so a run that just tried would succeed;
  // the kind of file has to be looked at first. Standard input is not held to this rule, as other
  // tests feed it from a pipe.
  const std::vector<Case> cases = {
      {"a FIFO without a writer", {"fifo"}, "fifo"},
      {"a FIFO, in place", {"-i", "fifo"}, "fifo"},
      {"a character device", {"--answers", "/dev/null"}, "/dev/null"},
      {"a character device, in place", {"-i", "/dev/null"}, "/dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = Mirvak(c.arguments);
    ExpectExit(result, 1);
    EXPECT_EQ(result.Err, "mirvak: " + c.path + ": It is not a regular file\n");
    EXPECT_EQ(result.Out, "");
  }
  // An in-place run that moved a new file onto the name would have turned these into regular
  // files.
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(MirvakCli, InPlaceRefusesAFileTheUserMayNotWriteInAWritableFolder) {
  const std::string before = "cats are animals.\nare cats animals?\n";
  fs::create_directory(folder_ / "open");
  // With the folder open to all, replacing the file by a rename would be allowed, because a rename
  // asks for rights on the folder and not on the file. The refusal must therefore come from the
  // file's own mode, 0444.
  fs::permissions(folder_ / "open", fs::perms::all);
  const fs::path document = WriteFile("open/doc.txt", before);
  fs::permissions(document, fs::perms(0444));

  const ProcessResult result = Mirvak({"-i", "open/doc.txt"}, {}, /*withoutRoot=*/true);
  if (const std::string reason = CouldNotStart(result); !reason.empty()) GTEST_SKIP() << reason;
  ExpectExit(result, 1);
  EXPECT_EQ(result.Err, "mirvak: open/doc.txt: Permission denied\n");
  EXPECT_EQ(ReadFile(document), before);
  // The rights must not have been widened on the way to the refusal either.
  EXPECT_EQ(fs::status(document).permissions(), fs::perms(0444));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "open"), fs::directory_iterator()), 1);
}

TEST_F(MirvakCli, AnInterruptedInPlaceRunLeavesTheOldOrTheNewFileAndNothingElse) {
  std::string before;
  // The document comes to about 6 MB, which draws out reading, answering and writing so that the
  // delays below can fall into different stages.
  for (int i = 0; i < 300000; ++i) {
    before += 'c';
    before += std::to_string(i);
    before += " are animals.\n";
  }
  before += "are c12345 animals?\n";
  const std::string after = before + "\n" + kMarker + "\n\nare c12345 animals? - yes\n";
  // Whenever the signal comes (while reading, running or writing), the file is whole.
  for (const char* delay : {"0.01", "0.2", "0.5", "1"}) {
    for (const char* signal : {"INT", "TERM", "HUP"}) {
      SCOPED_TRACE(std::string("SIG") + signal + " after " + delay + " s");
      const fs::path document = WriteFile("doc.txt", before);
      // wait holds the shell until the run has ended, so the file is not read while it may still
      // change. The run may be over before kill, hence the hidden error, and the final true makes
      // the shell exit with 0 however the run ended. A shell without job control starts background
      // commands with SIGINT ignored, so under INT the run may also go on to its end.
      const ProcessResult result = Shell(std::string("\"$0\" -i doc.txt & sleep ") + delay +
                                         "; kill -" + signal + " $! 2>/dev/null; wait $!; true");
      ExpectExit(result, 0);
      const std::string now = ReadFile(document);
      // A message with the size only: printing two documents of this length on failure would bury
      // the result.
      EXPECT_TRUE(now == before || now == after) << "a file of " << now.size() << " bytes";
      EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
          << "a temporary file was left behind";
    }
  }
}

TEST_F(MirvakCli, InPlaceWorksOnAFileNameOf255Bytes) {
  // 255 bytes is the longest name that common Linux file systems take. A temporary file named by
  // adding anything to this name could not be created.
  const std::string name(255, 'd');
  const fs::path document = WriteFile(name, "cats.\nare cats dogs?");
  const ProcessResult result = Mirvak({"-i", name});
  ExpectSuccess(result);
  EXPECT_EQ(ReadFile(document), "cats.\nare cats dogs?\n" + kMarker + "\n\nare cats dogs? - yes\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(MirvakCli, InvalidUtf16IsRefusedAndTheFileKept) {
  // The length is given because the text holds NUL bytes. The literal is split since "\xFE"
  // directly followed by "a" would be read as one longer hex escape. After the byte-order mark
  // come 'a', D800 and '.', and the full stop is not the second half that D800 needs.
  const std::string before(
      "\xFF\xFE"
      "a\0\x00\xD8.\0",
      8);  // a lone high surrogate
  const fs::path document = WriteFile("doc.txt", before);
  ProcessResult result = Mirvak({"-i", "doc.txt"});
  ExpectExit(result, 1);
  EXPECT_EQ(result.Err, "mirvak: doc.txt: It is not valid UTF-16 text\n");
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(ReadFile(document), before);

  // The same bytes without a file: the message then names standard input in words, and nothing is
  // printed, not even the part before the bad unit.
  result = Mirvak({}, before);
  ExpectExit(result, 1);
  EXPECT_EQ(result.Err, "mirvak: standard input: It is not valid UTF-16 text\n");
  EXPECT_EQ(result.Out, "");
}

TEST_F(MirvakCli, HelpAndVersionExitWithOneWhenTheyCannotBeWritten) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    // Each write to /dev/full fails for lack of space. A short text can sit in a buffer until the
    // program ends, so the error may show only when that buffer is flushed, and the exit code must
    // still tell of it.
    const ProcessResult result = Shell("exec \"$0\" " + std::string(option) + " > /dev/full");
    ExpectExit(result, 1);
    EXPECT_EQ(result.Err, "mirvak: standard output: No space left on device\n");
  }
}

TEST_F(MirvakCli, RunningOutOfMemorySaysSoAndExitsWithOne) {
#if defined(MIRVAK_UNDER_ASAN)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
  // A file that claims 100 GB without holding them: nothing may be reserved from its size.
  const fs::path sparse = folder_ / "sparse.txt";
  std::error_code error;
  { std::ofstream create(sparse); }
  // 100 << 30 bytes is 100 GiB of length without stored data. Not every file system takes such a
  // size, so the error is kept and the case is added only if this worked.
  fs::resize_file(sparse, std::uintmax_t{100} << 30, error);
  struct Case {
    const char* name;
    std::string commandLine;
  };
  // Standard input from /dev/zero never reaches an end, so the program reads until the limit stops
  // it. There is no size to look up beforehand, unlike for the file.
  std::vector<Case> cases = {
      {"endless standard input", "exec \"$0\" < /dev/zero"},
  };
  if (!error) cases.push_back({"a sparse file of 100 GB", "exec \"$0\" --answers sparse.txt"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Under a limit of 256 MB of address space.
    const ProcessResult result = Shell("ulimit -v 262144 && " + c.commandLine);
    ExpectExit(result, 1);
    EXPECT_EQ(result.Err, "mirvak: out of memory\n");
    EXPECT_EQ(result.Out, "");
  }
  // Leaves a trace in the test's output that the second case did not run, without failing the
  // test.
  if (error) std::printf("  no sparse file of 100 GB here: %s\n", error.message().c_str());
#endif
}

// Documents made to hurt: each must end by itself with its answers written, and with peak memory
// in proportion to its size (at most ten times the file and 64 MB). How fast they end is
// measured in bench/; the time-out here only keeps a run that hangs from holding the tests.
TEST_F(MirvakCli, HostileDocumentsEndWithTheirAnswersInProportionateMemory) {
  struct Case {
    const char* name;
    // Writes straight to the file, so the largest documents need not be held in the test's own
    // memory.
    std::function<void(std::ofstream&)> write;
    const char* answers = "";  // a part of the answers that the run must give
  };
  const std::vector<Case> cases = {
      {"a 1,000,000-statement chain",
       [](std::ofstream& out) {
         for (int i = 0; i < 1000000; ++i) out << 'c' << i << " are c" << i + 1 << ".\n";
         out << "are c0 c1000000?\nare c1000000 c0?\nare c0 c1000001?\n";
       },
       // Each question walks the whole chain: the first two to its far end, the last back again.
       "\nare c0 c1000000? - yes\n\nare c1000000 c0? - sometimes\n\nare c0 c1000001? - maybe"},
      {"a 100 MB line without a delimiter",
       [](std::ofstream& out) {
         // A hundred pieces of 1 MiB without a space, break or delimiter make one single word, so
         // reading may not depend on lines or sentences being short.
         const std::string piece(1 << 20, 'a');
         for (int i = 0; i < 100; ++i) out << piece;
       }},
      {"1,000,000 empty statements", [](std::ofstream& out) { out << std::string(1000000, '.'); }},
      {"1 MB of question marks", [](std::ofstream& out) { out << std::string(1000000, '?'); }},
      {"20 MB of empty lines", [](std::ofstream& out) { out << std::string(20000000, '\n'); }},
      {"a 100,000-word question",
       [](std::ofstream& out) {
         // The question is far longer than the 1,024 words a rewritten rule may have. Its answer
         // line must still repeat it to the last word, which is what the expected text looks for.
         out << "cats are animals.\nare";
         for (int i = 0; i < 100000; ++i) out << " w" << i;
         out << "?\n";
       },
       "w99999? - maybe"},
      // Searches without end, each cut short at a bound and answered maybe.
      {"x are x x. and 100 questions that make x grow",
       [](std::ofstream& out) {
         out << "x are x x.\n";
         for (int i = 1; i <= 100; ++i) out << "are x z" << i << "?\n";
       },
       "\nare x z100? - maybe"},
      {"a 1,000-word statement holding its own first word, and 1,000 questions",
       [](std::ofstream& out) {
         out << "g0 are";
         // Word 500 is g0 again. (g0, q1) becomes 999 words plus q1, 1,000 in all, and rewriting
         // the g0 within it gives 1,998 words, over the limit of 1,024: the second step is already
         // too long.
         for (int i = 1; i < 1000; ++i) out << " g" << (i == 500 ? 0 : i);
         out << ".\n";
         for (int i = 1; i <= 1000; ++i) out << "are g0 q" << i << "?\n";
       },
       "\nare g0 q1000? - maybe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path document = folder_ / "hostile.txt";
    {
      std::ofstream out(document, std::ios::binary | std::ios::trunc);
      c.write(out);
      ASSERT_TRUE(out.good());
    }
    // Taken before the run, since the file grows by the marker and the answers, and the memory
    // bound is to follow from the document as it was given.
    const auto size = static_cast<long>(fs::file_size(document));
    const ProcessResult result = Mirvak({"-i", "hostile.txt"});
    // Not ExpectSuccess: the documents whose searches are cut short leave notes on standard error.
    ExpectExit(result, 0);
    EXPECT_GT(static_cast<long>(fs::file_size(document)), size) << "the marker was appended";
    // Cases without an expected text have only their end, their growth and their memory checked.
    if (*c.answers != '\0') {
      EXPECT_NE(ReadFile(document).find(c.answers), std::string::npos) << "the answers";
    }
    // In KiB: a file of 1,000,000 bytes may use 9,765 + 65,536 = 75,301, about 73 MB. The fixed
    // part covers the program itself, which would exceed ten times the size of a small file.
    const long boundKilobytes = 10 * size / 1024 + 64 * 1024;
    std::printf("  %s: peak %ld MB (bound %ld MB)\n", c.name, result.PeakKilobytes / 1024,
                boundKilobytes / 1024);
#if !defined(MIRVAK_UNDER_ASAN)  // the sanitizer's shadow memory is not the program's
    EXPECT_LE(result.PeakKilobytes, boundKilobytes);
#endif
    fs::remove(document);
  }
}

// ---------------------------------------------------------------------------------------------
// The command line itself.

TEST_F(MirvakCli, BadUsageExitsWithTwoAndTouchesNoFile) {
  const std::string before = "cats.\nare cats dogs?\n";
  const fs::path document = WriteFile("doc.txt", before);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  // The last cases ask for a strict number: common conversion functions take a leading sign, stop
  // at a space or a point, and would read "2 " or "1.5" as a number. The options also stand after
  // the file in some cases, so parsing may not end at the first name.
  const std::vector<Case> cases = {
      {"unknown long option", {"--bogus", "doc.txt"}},
      {"unknown short option", {"-x", "doc.txt"}},
      {"an option with a value", {"--answers=yes", "doc.txt"}},
      {"two files", {"doc.txt", "doc.txt"}},
      {"in place without a file", {"-i"}},
      {"in place on standard input", {"--in-place", "-"}},
      {"--answers with --json", {"--answers", "--json", "doc.txt"}},
      {"in place with both formats", {"-i", "doc.txt", "--json", "--answers"}},
      {"--jobs without its number", {"doc.txt", "--jobs"}},
      {"-j without its number", {"doc.txt", "-j"}},
      {"--jobs= without its number", {"--jobs=", "doc.txt"}},
      {"a negative job count", {"--jobs", "-1", "doc.txt"}},
      {"a job count with a sign", {"-j", "+2", "doc.txt"}},
      {"a job count that is not whole", {"--jobs", "1.5", "doc.txt"}},
      {"a job count that is a word", {"--jobs=four", "doc.txt"}},
      {"a job count with a space", {"-j", "2 ", "doc.txt"}},
      {"a job count too large", {"-j", "99999999999999999999", "doc.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The document is offered on standard input as well, so a run that went on in spite of the
    // problem would have something to answer and would print it.
    const ProcessResult result = Mirvak(c.arguments, before);
    ExpectExit(result, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_TRUE(result.Err.starts_with("mirvak: ")) << result.Err;
    // The break in front shows that the usage line follows the problem on a line of its own.
    EXPECT_NE(result.Err.find("\n" + kUsageLine), std::string::npos) << result.Err;
    EXPECT_EQ(ReadFile(document), before);
  }
}

TEST_F(MirvakCli, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    // The file does not exist, and still the help is printed with exit code 0: the option wins
    // before any file is opened.
    const ProcessResult result = Mirvak({option, "no-such-file.txt"});
    ExpectSuccess(result);
    EXPECT_TRUE(result.Out.starts_with(kUsageLine)) << result.Out;
  }
  const ProcessResult result = Mirvak({"--version"});
  ExpectSuccess(result);
  EXPECT_EQ(result.Out, "mirvak " MIRVAK_VERSION "\n");
}

TEST_F(MirvakCli, DoubleDashEndsTheOptions) {
  // Both names would be options anywhere else, and both files really exist, so the run has
  // something to read once "--" has made them names.
  WriteFile("--json", "cats.\nare cats dogs?");
  WriteFile("-i", "cats.\nare cats dogs?");

  ProcessResult result = Mirvak({"--", "--json"});
  ExpectSuccess(result);
  EXPECT_EQ(result.Out, "cats.\nare cats dogs?\n" + kMarker + "\n\nare cats dogs? - yes\n");

  result = Mirvak({"--answers", "--", "-i"});
  ExpectSuccess(result);
  EXPECT_EQ(result.Out, "are cats dogs? - yes\n");
  // Unchanged contents show that "-i" was not also taken as the option, which would have added
  // answers to a file.
  EXPECT_EQ(ReadFile(folder_ / "-i"), "cats.\nare cats dogs?") << "\"-i\" after -- is a file";
}

// ---------------------------------------------------------------------------------------------
// Any bytes are a document.

std::string RandomDocument(std::mt19937& random, int kind) {
  // Gives 0 to n - 1, as the distribution includes both ends. n must not be 0, for n - 1 would
  // then wrap round to the largest size.
  auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  std::string text;
  if (kind == 0) {  // uniform bytes
    const std::size_t size = below(2000);
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>(below(256));
  } else if (kind == 1) {  // mostly NUL, with delimiters and breaks
    // The array holds single bytes and no closing NUL, so sizeof is its number of entries. Four of
    // the ten are NUL, which sets their share at 40 percent.
    static constexpr char kBytes[] = {'\0', '\0', '\0', '\0', '.', '?', '\r', '\n', ' ', 'a'};
    const std::size_t size = below(600);
    for (std::size_t i = 0; i < size; ++i) text += kBytes[below(sizeof kBytes)];
  } else {  // sentences of a few words, which the engine really reasons over
    // Entries listed more than once are drawn more often: 3 of 20 are spaces and 2 are full stops.
    // A lone E9 makes the text invalid as UTF-8 while C3 A9 is valid, so both ways of reading a
    // document come up.
    static const std::vector<std::string> kTokens = {
        "cats", "dogs", "are", "is",   "a",  "the", "x",   " ",    " ",        " ",
        ".",    ".",    "?",   "\r\n", "\n", "\r",  "\0"s, "\xe9", "\xC3\xA9", "\t"};
    const std::size_t count = below(150);
    for (std::size_t i = 0; i < count; ++i) text += kTokens[below(kTokens.size())];
  }
  return text;
}

TEST_F(MirvakCli, AnyBytesAreADocument) {
  // A fixed seed repeats the same documents on each run with the same standard library. Another
  // library may turn the generator's numbers into other choices, so the trace prints the document
  // itself.
  std::mt19937 random(20240615);
  for (int i = 0; i < 90; ++i) {
    const int kind = i % 3;
    const std::string input = RandomDocument(random, kind);
    SCOPED_TRACE("document " + std::to_string(i) + " of kind " + std::to_string(kind) + ": " +
                 ::testing::PrintToString(input));
    const ProcessResult result = Mirvak({}, input);
    // Random sentences can run into a bound, and the note on standard error is no failure, so only
    // the exit code is fixed.
    ExpectExit(result, 0);
    // Every byte of the user's lines comes back, each break as the first one, then the marker.
    const std::string lineBreak = FirstBreak(input);
    // "a\rb\n" must come back as "a\rb\r", then one more CR, the marker and CR. An empty document
    // has no line to end, so the extra break is left out and the output is the marker and LF.
    const std::string lines =
        WithBreaks(input, lineBreak) + (input.empty() ? "" : lineBreak) + kMarker + lineBreak;
    EXPECT_EQ(result.Out.substr(0, lines.size()), lines);
    std::size_t start = 0;
    while (start < result.Err.size()) {
      EXPECT_TRUE(result.Err.compare(start, 32, "mirvak: the search for question ") == 0)
          << result.Err;
      start = result.Err.find('\n', start);
      if (start == std::string::npos) break;
      ++start;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// --explain and --check.

TEST_F(MirvakCli, ExplainFollowsEachAnswerLineWithItsChain) {
  const std::string before =
      "cats are mammals.\nmammals are animals.\nare cats animals?\nare animals cats? are dogs "
      "fish?\n";
  WriteFile("doc.txt", before);
  const std::string explained =
      "cats are mammals.\nmammals are animals.\nare cats animals?\nare animals cats? are dogs "
      "fish?\n\n" +
      kMarker +
      "\n"
      "\n"
      "are cats animals? - yes\n"
      "    rule: (cats, animals)\n"
      "    line 1 \"cats are mammals.\" rewrites cats at position 0: (mammals, animals)\n"
      "    line 2 \"mammals are animals.\" states it\n"
      "\n"
      "are animals cats? - sometimes\n"
      "    rule: (animals, cats)\n"
      "    line 1 \"cats are mammals.\" rewrites cats at position 1: (animals, mammals)\n"
      "    line 2 \"mammals are animals.\" states it backwards\n"
      " are dogs fish? - maybe\n"
      "    rule: (dogs, fish)\n"
      "    no statement decides it\n";
  ProcessResult result = Mirvak({"--explain", "doc.txt"});
  ExpectSuccess(result);
  EXPECT_EQ(result.Out, explained);

  // In place, the file gets the plain answers; the explanations only go to standard output.
  result = Mirvak({"doc.txt", "-i", "--explain"});
  ExpectSuccess(result);
  EXPECT_EQ(result.Out, explained);
  // The unexplained output for the same document, taken from standard input because the run above
  // has already changed the file.
  const ProcessResult plain = Mirvak({"-"}, before);
  EXPECT_EQ(ReadFile(folder_ / "doc.txt"), plain.Out);

  // Both words of "is a?" are link words, so its rule is empty. "cats." settles only rules that
  // have its word in them, and the empty rule stays undecided.
  result = Mirvak({"--answers", "--explain", "-"}, "cats.\nare cats dogs? is a?\n");
  ExpectSuccess(result);
  EXPECT_EQ(result.Out,
            "are cats dogs? - yes\n"
            "    rule: (cats, dogs)\n"
            "    line 1 \"cats.\" settles every rule starting with its word\n"
            "is a? - maybe\n"
            "    rule: ()\n"
            "    no statement decides it\n");
}

// A document of many questions, written in many pieces: each explanation follows its own answer
// line, so below the marker the explained document is what --answers --explain prints, with an
// empty line before each answer line.
TEST_F(MirvakCli, ExplainKeepsTheOrderOfManyQuestions) {
  std::string document;
  for (int i = 0; i < 40; ++i) {
    document.append("c").append(std::to_string(i)).append(" are c");
    document.append(std::to_string(i + 1)).append(".\n");
  }
  std::string questions;
  for (int q = 0; q < 2100; ++q) {  // chains of every length, both ways, and some maybes
    // The left names run from c0 to c40, all in the chain. The right ones run to c42, and c41 and
    // c42 are in no statement. As 41 and 43 share no factor, a pair comes back only after 1,763
    // questions, so the last 337 repeat earlier ones.
    questions.append("are c").append(std::to_string(q % 41)).append(" c");
    questions.append(std::to_string((q * 7) % 43)).append("?\n");
  }
  WriteFile("doc.txt", document + questions);
  const ProcessResult explained = Mirvak({"--explain", "doc.txt"});
  ExpectSuccess(explained);
  const ProcessResult answers = Mirvak({"--answers", "--explain", "doc.txt"});
  ExpectSuccess(answers);
  const std::size_t marker = explained.Out.find(kMarker + "\n");
  ASSERT_NE(marker, std::string::npos);
  // The marker's own line break is skipped as well, so the text begins with the empty line before
  // the first answer.
  std::string below = explained.Out.substr(marker + kMarker.size() + 1);
  std::string expected;
  // Turns the output of --answers into the form below the marker, line by line. It relies on the
  // last line ending in LF, as find would otherwise give no end.
  for (std::size_t start = 0; start < answers.Out.size();) {
    const std::size_t end = answers.Out.find('\n', start);
    const std::string line = answers.Out.substr(start, end - start);
    if (line.rfind("    ", 0) != 0) expected += "\n";  // an answer line has an empty one before
    expected += line + "\n";
    start = end + 1;
  }
  // Sizes first, then one comparison without printing: these texts hold thousands of lines, and an
  // equality check that shows both would flood the log.
  EXPECT_EQ(below.size(), expected.size());
  EXPECT_TRUE(below == expected) << "the explained document differs below the marker";
  EXPECT_EQ(explained.Out.substr(0, marker), document + questions + "\n");
}

TEST_F(MirvakCli, ExplainSpeaksTheFilesEncoding) {
  // Windows-1252: the explanation quotes the statement in the file's bytes; JSON is UTF-8.
  WriteFile("doc.txt", "caf\xE9 are drinks.\nare caf\xE9 drinks?\n");
  ProcessResult result = Mirvak({"--answers", "--explain", "doc.txt"});
  ExpectSuccess(result);
  EXPECT_EQ(result.Out,
            "are caf\xE9 drinks? - yes\n"
            "    rule: (caf\xE9, drinks)\n"
            "    line 1 \"caf\xE9 are drinks.\" states it\n");
  // The same character is the one byte E9 above and C3 A9 here, for JSON text is UTF-8 whatever
  // the file is.
  result = Mirvak({"--json", "--explain", "doc.txt"});
  ExpectSuccess(result);
  EXPECT_NE(result.Out.find("\"decided_by\": {\"line\": 1, \"statement\": \"caf\xC3\xA9 are "
                            "drinks.\", \"how\": \"states\"}"),
            std::string::npos)
      << result.Out;
}

TEST_F(MirvakCli, ExplainSaysWhereASearchWasCutShort) {
  const ProcessResult result = Mirvak({"--answers", "--explain", "-"}, "x are x x.\nare x z?\n");
  ExpectExit(result, 0);
  // x at position 0 gives way to two words: (x, z) becomes (x, x, z).
  EXPECT_NE(result.Out.find("    line 1 \"x are x x.\" rewrites x at position 0: (x, x, z)\n"),
            std::string::npos);
  EXPECT_NE(result.Out.find("    no statement decides it; the search was cut short by its rule "
                            "length bound at (x, x, x"),
            std::string::npos);
}

// A search cut short may have followed a path of thousands of rewrites of rules of a thousand
// words; its explanation shows the first hundred steps, says how many more there were, and ends
// at the rule the search reached, in text and JSON alike.
TEST_F(MirvakCli, ExplanationOfAQuestionCutShortShowsItsFirstSteps) {
  std::string text = "x are x x.\n";
  for (int i = 0; i < 20; ++i) text += "are x z" + std::to_string(i) + "?\n";
  WriteFile("doc.txt", text);

  const ProcessResult plain = Mirvak({"--answers", "--explain", "doc.txt"});
  ExpectExit(plain, 0);
  // (x, z) grows a word a step until the rule passes 1,024 words: 1,023 steps.
  std::string firstAnswer = plain.Out.substr(0, plain.Out.find("are x z1? - maybe"));
  std::size_t steps = 0;
  // A step line holds "rewrites" once, and neither the statement nor the question has the word, so
  // the matches are the steps shown.
  for (std::size_t at = firstAnswer.find("rewrites"); at != std::string::npos;
       at = firstAnswer.find("rewrites", at + 1)) {
    ++steps;
  }
  EXPECT_EQ(steps, 100u);
  // 1,023 steps less the 100 shown leave 923. The line about the bound still ends the explanation,
  // so the reason is not lost with the steps left out.
  EXPECT_NE(
      firstAnswer.find("    (923 more steps)\n    no statement decides it; the search was cut "
                       "short by its rule length bound at (x, x, x"),
      std::string::npos);
  // Twenty such questions: each explanation holds about a hundred rules of up to a hundred words.
  EXPECT_LT(plain.Out.size(), 20u * 40'000u);

  // The same path in JSON: the rest is a number in "more_steps" instead of a line of text, and
  // "decided_by" is null because no statement settled the question.
  const ProcessResult json = Mirvak({"--json", "--explain", "doc.txt"});
  ExpectExit(json, 0);
  EXPECT_NE(json.Out.find("\"more_steps\": 923, \"decided_by\": null, \"cut_short_by\": \"rule "
                          "length\"}"),
            std::string::npos);
  EXPECT_LT(json.Out.size(), 20u * 60'000u);
}

// The document with its explanations is one text in the document's own encoding, as the document
// without them is: a UTF-16 file's printout is UTF-16 throughout.
TEST_F(MirvakCli, ExplainedDocumentKeepsTheFilesEncoding) {
  const std::string text = "cats are mammals.\nmammals are animals.\nare cats animals?\n";
  WriteFile("utf8.txt", text);
  // ASCII text in UTF-16LE after its byte-order mark.
  const auto utf16 = [](std::string_view ascii) {
    std::string bytes;
    for (char c : ascii) {
      bytes += c;
      bytes += '\0';
    }
    return bytes;
  };
  WriteFile("utf16.txt", "\xFF\xFE" + utf16(text));

  const ProcessResult utf8 = Mirvak({"--explain", "utf8.txt"});
  ExpectExit(utf8, 0);
  // Makes sure that there is an explanation at all; without one the comparison below would hold
  // for the plain document too.
  ASSERT_NE(utf8.Out.find("    rule: (cats, animals)"), std::string::npos);
  const ProcessResult wide = Mirvak({"--explain", "utf16.txt"});
  ExpectExit(wide, 0);
  // Widening the UTF-8 run's output byte by byte gives the full expected text. Explanations added
  // as plain bytes, or a second byte-order mark, would break the match.
  EXPECT_EQ(wide.Out, "\xFF\xFE" + utf16(utf8.Out));
  // The same as the document without explanations, up to the first explanation.
  const ProcessResult unexplained = Mirvak({"utf16.txt"});
  // Cuts the last line break, one code unit of two bytes, off the plain output before it is taken
  // as a beginning.
  EXPECT_TRUE(wide.Out.starts_with(unexplained.Out.substr(0, unexplained.Out.size() - 2)));
}

TEST_F(MirvakCli, JsonExplainAddsTheExplanationObject) {
  const ProcessResult result =
      Mirvak({"--json", "--explain", "-"},
             "Cats are mammals.\nmammals are animals.\nare cats animals? are dogs fish?\n");
  ExpectSuccess(result);
  // The rule and "word" are in lower case while "statement" quotes "Cats" as written. In the
  // second object "decided_by" and "cut_short_by" are both null: the search came to its end
  // without finding a statement, which differs from being stopped.
  EXPECT_EQ(result.Out,
            "[\n"
            "  {\"line\": 3, \"question\": \"are cats animals?\", \"answer\": \"yes\", "
            "\"cut_short\": false, \"explanation\": {\"rule\": [\"cats\", \"animals\"], "
            "\"steps\": [{\"line\": 1, \"statement\": \"Cats are mammals.\", \"position\": 0, "
            "\"word\": \"cats\", \"rule\": [\"mammals\", \"animals\"]}], \"more_steps\": 0, "
            "\"decided_by\": "
            "{\"line\": 2, \"statement\": \"mammals are animals.\", \"how\": \"states\"}, "
            "\"cut_short_by\": null}},\n"
            "  {\"line\": 3, \"question\": \"are dogs fish?\", \"answer\": \"maybe\", "
            "\"cut_short\": false, \"explanation\": {\"rule\": [\"dogs\", \"fish\"], "
            "\"steps\": [], \"more_steps\": 0, \"decided_by\": null, \"cut_short_by\": null}}\n"
            "]\n");

  const ProcessResult cut = Mirvak({"--json", "--explain", "-"}, "x are x x.\nare x z?\n");
  // Here the undecided answer names its bound, so a reader can tell that the search did not
  // finish.
  EXPECT_NE(cut.Out.find("\"decided_by\": null, \"cut_short_by\": \"rule length\"}"),
            std::string::npos);
}

TEST_F(MirvakCli, CheckPrintsOneWarningPerFinding) {
  const std::string document =
      "cats are animals..\n"
      "dogs.\n"
      "x are x y.\n"
      "is a.\n"
      "  are the?\n"
      "-------answers--------\n"
      "are cats animals?\n" +
      kMarker +
      "\n"
      "\n"
      "are cats animals? - yes\n"
      "my notes\n";
  WriteFile("doc.txt", document);
  ProcessResult result = Mirvak({"--check", "doc.txt"});
  // Warnings are the result of --check, so they go to standard output, and the exit code 1 lets a
  // script notice them.
  ExpectExit(result, 1);  // it printed warnings
  EXPECT_EQ(result.Out,
            "doc.txt:1:18: warning: this sentence has no content words, so it settles every "
            "question: every answer becomes yes\n"
            "doc.txt:2:1: warning: this statement has one content word, \"dogs\", so it settles "
            "every question that begins or ends with it\n"
            "doc.txt:3:1: warning: this statement rewrites \"x\" into something that holds \"x\" "
            "again and more, directly or through other statements, so searches through it never "
            "end and are cut short\n"
            "doc.txt:4:1: warning: this sentence has no content words, so it settles every "
            "question: every answer becomes yes\n"
            "doc.txt:5:3: warning: this question has no content words, so it is always answered "
            "maybe\n"
            "doc.txt:6:1: warning: this line looks like the answers marker "
            "\"--------answers---------\" but is not it, so a run reads the old answers below it "
            "as sentences\n"
            "doc.txt:6:1: warning: this statement has one content word, "
            "\"-------answers--------\", so it settles every question that begins or ends with "
            "it\n"
            "doc.txt:11:1: warning: this line below the answers marker is not an answer, so the "
            "next run deletes it\n");
  EXPECT_EQ(ReadFile(folder_ / "doc.txt"), document);

  // The checks around the loop compare the first and the last object with their codes
  // "empty-statement" and "not-an-answer"; the loop looks for the other four kinds.
  result = Mirvak({"--json", "--check", "doc.txt"});
  ExpectExit(result, 1);
  EXPECT_TRUE(
      result.Out.starts_with("[\n  {\"file\": \"doc.txt\", \"line\": 1, \"column\": 18, "
                             "\"code\": \"empty-statement\", \"message\": \"this sentence "
                             "has no content words"))
      << result.Out;
  // Each kind of warning has its code.
  for (const char* code : {"\"one-word-statement\"", "\"growing-statement\"", "\"empty-question\"",
                           "\"marker-lookalike\""}) {
    EXPECT_NE(result.Out.find(code), std::string::npos) << code;
  }
  EXPECT_NE(result.Out.find("  {\"file\": \"doc.txt\", \"line\": 11, \"column\": 1, \"code\": "
                            "\"not-an-answer\", \"message\": \"this line below the answers marker "
                            "is not an answer, so the next run deletes it\"}\n]\n"),
            std::string::npos)
      << result.Out;
}

// Every warning on one long line of 500,000 empty sentences is placed, each at its column.
TEST_F(MirvakCli, CheckPlacesEveryWarningOfALongLine) {
  constexpr int kSentences = 500000;
  WriteFile("dots.txt", std::string(kSentences, '.') + "\n");
  const ProcessResult result = Mirvak({"--check", "dots.txt"});
  ExpectExit(result, 1);
  // Each warning is one line, so the number of line breaks is the number of warnings, one for each
  // full stop.
  EXPECT_EQ(std::count(result.Out.begin(), result.Out.end(), '\n'), kSentences);
  EXPECT_TRUE(result.Out.starts_with("dots.txt:1:1: warning: ")) << result.Out.substr(0, 80);
  // Columns count from 1, so the last warning must stand at column 500,000. Finding its place by
  // counting from the start of the line each time would take some 125 billion steps.
  const std::size_t last = result.Out.rfind("dots.txt:");
  EXPECT_TRUE(result.Out.substr(last).starts_with("dots.txt:1:" + std::to_string(kSentences) +
                                                  ": warning: "));
}

TEST_F(MirvakCli, CheckOfACleanDocumentPrintsNothing) {
  WriteFile("doc.txt", "cats are mammals.\nmammals are animals.\nare cats animals?\n");
  // The run adds the marker and the answers first, so the check also has to accept what mirvak
  // itself wrote below the marker.
  ExpectSuccess(Mirvak({"-i", "doc.txt"}));
  ProcessResult result = Mirvak({"--check", "doc.txt"});
  ExpectSuccess(result);
  EXPECT_EQ(result.Out, "");
  result = Mirvak({"--check", "--json", "doc.txt"});
  ExpectSuccess(result);
  EXPECT_EQ(result.Out, "[]\n");
  // The same option on standard input, where the warnings use "<stdin>" in place of a file name.
  result = Mirvak({"--check"}, "dogs.\n");
  ExpectExit(result, 1);
  EXPECT_TRUE(result.Out.starts_with("<stdin>:1:1: warning: ")) << result.Out;
}

// --verify tells whether a run would change FILE, for a CI job or a commit hook: 0 when the answers
// are up to date, 1 with the lines a run would change when they are not. FILE is never written.
TEST_F(MirvakCli, VerifyTellsWhetherTheAnswersAreUpToDate) {
  const std::string fresh = "cats are animals.\r\nare cats animals?\r\n";
  WriteFile("doc.txt", fresh);
  ProcessResult result = Mirvak({"--verify", "doc.txt"});
  ExpectExit(result, 1);
  // Only added lines appear, since the document has no answers yet. The first is the empty line
  // before the marker. The list uses plain LF although the file has CR LF.
  EXPECT_EQ(result.Out, "doc.txt: a run would change these lines:\n+\n+" + kMarker +
                            "\n+\n+are cats animals? - yes\n");
  EXPECT_EQ(ReadFile(folder_ / "doc.txt"), fresh);

  ExpectSuccess(Mirvak({"-i", "doc.txt"}));
  // The answered document is kept as the base for the stale one below.
  const std::string answered = ReadFile(folder_ / "doc.txt");
  result = Mirvak({"--verify", "doc.txt"});
  ExpectSuccess(result);
  EXPECT_EQ(result.Out, "");

  // A statement changed above the answers changes its answer.
  WriteFile("doc.txt",
            "cats are plants.\r\n" + answered.substr(answered.find("are cats animals?")));
  // The first match for the question is its own line above the marker, so only the first statement
  // was exchanged and the old yes is still in the file. Cats are now plants, and no statement
  // leads to animals.
  result = Mirvak({"--verify", "doc.txt"});
  ExpectExit(result, 1);
  EXPECT_EQ(result.Out,
            "doc.txt: a run would change these lines:\n"
            "-are cats animals? - yes\n"
            "+are cats animals? - maybe\n");

  // --verify needs a file to compare with, and it excludes writing the file and the other checking
  // mode.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--verify"}, {"--verify", "-i", "doc.txt"}, {"--verify", "--check", "doc.txt"}}) {
    SCOPED_TRACE(arguments.back());
    ExpectExit(Mirvak(arguments), 2);
  }
}

// --verify cuts the file's lines as a run does, at a lone CR as at CR LF and a lone LF, so a file
// with any of these breaks shows only the line that a run would change.
TEST_F(MirvakCli, VerifyShowsOnlyTheChangedLineWhateverTheBreaks) {
  for (const std::string lineBreak : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(Visible(lineBreak));
    WriteFile("doc.txt", "cats are animals." + lineBreak + "are cats animals?" + lineBreak);
    ExpectSuccess(Mirvak({"-i", "doc.txt"}));
    const std::string answered = ReadFile(folder_ / "doc.txt");
    // Confirms the starting point: the file must already hold its answers in the break under test,
    // or the difference below would have another cause.
    ASSERT_EQ(Visible(answered), Visible("cats are animals." + lineBreak + "are cats animals?" +
                                         lineBreak + lineBreak + kMarker + lineBreak + lineBreak +
                                         "are cats animals? - yes" + lineBreak));
    // The statement on the first line changed: the answer line is the only one a run changes.
    WriteFile("doc.txt", "cats are plants." + answered.substr(answered.find(lineBreak)));
    // If lines ended at LF only, the file with lone CRs would be one line, and the whole document
    // would show as changed.
    const ProcessResult result = Mirvak({"--verify", "doc.txt"});
    ExpectExit(result, 1);
    EXPECT_EQ(Visible(result.Out), Visible("doc.txt: a run would change these lines:\n"
                                           "-are cats animals? - yes\n"
                                           "+are cats animals? - maybe\n"));
  }
}

// A UTF-16 file's lines are compared as text, not as bytes, and shown in UTF-8 as its answer
// lines are.
TEST_F(MirvakCli, VerifyShowsTheChangedLinesOfAUtf16FileInUtf8) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
    // The file holds a yes that its statement no longer supports, so exactly one line differs. In
    // little endian LF is 0A 00; cutting lines after the byte 0A would leave a stray 00 at the
    // start of the next line.
    WriteFile("doc.txt", Utf16("cats are plants.\r\nare cats animals?\r\n\r\n" + kMarker +
                                   "\r\n\r\nare cats animals? - yes\r\n",
                               bigEndian));
    const ProcessResult result = Mirvak({"--verify", "doc.txt"});
    ExpectExit(result, 1);
    EXPECT_EQ(Visible(result.Out), Visible("doc.txt: a run would change these lines:\n"
                                           "-are cats animals? - yes\n"
                                           "+are cats animals? - maybe\n"));
  }
}

// Options as getopt_long takes them: short ones together in one argument, a value stuck to its
// option or in the next argument, and long ones shortened to any beginning that names no other.
TEST_F(MirvakCli, OptionsCombineAndShortenAsOtherToolsAllow) {
  WriteFile("doc.txt", "cats are animals.\nare cats animals?\n");
  const ProcessResult answers = Mirvak({"--answers", "doc.txt"});
  ExpectSuccess(answers);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  // "--jo" is enough for --jobs because --json parts from it at the third letter. A shortened
  // option takes its value after "=" or from the next argument, like a full one.
  const Case same[] = {
      {"shortened", {"--ans", "doc.txt"}},
      {"shortened with values", {"--jo=2", "--bud", "5M", "--answ", "doc.txt"}},
      {"a value stuck to -j", {"-j2", "--answers", "doc.txt"}},
  };
  for (const Case& c : same) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = Mirvak(c.arguments);
    ExpectSuccess(result);
    EXPECT_EQ(result.Out, answers.Out);
  }
  // Two short ways to the version: the letter, and the shortest beginning that --verify does not
  // share.
  EXPECT_EQ(Mirvak({"-v"}).Out, Mirvak({"--version"}).Out);
  EXPECT_EQ(Mirvak({"--vers"}).Out, Mirvak({"--version"}).Out);

  WriteFile("in-place.txt", "cats are animals.\nare cats animals?\n");
  // i takes no value, so reading goes on within the argument; j takes one, so the rest, "2", is
  // its number and not another option.
  ExpectSuccess(Mirvak({"-ij2", "in-place.txt"}));
  // doc.txt was never run in place, so it still holds the text that both files began with.
  EXPECT_EQ(ReadFile(folder_ / "in-place.txt"),
            ReadFile(folder_ / "doc.txt") + "\n" + kMarker + "\n\nare cats animals? - yes\n");

  struct Bad {
    std::vector<std::string> arguments;
    const char* problem;
  };
  // "--ver" begins --verify and --version, and "--j" begins --json and --jobs; the message lists
  // the candidates and leaves out the "=2". In "-ix" only the unknown letter is named. "lsp" as
  // the first word is a mode and not a file, so the name after it is refused.
  const Bad bad[] = {
      {{"--ver"}, "option \"--ver\" is ambiguous: it may be --verify, --version"},
      {{"--j=2", "doc.txt"}, "option \"--j\" is ambiguous: it may be --json, --jobs"},
      {{"--nothing"}, "unknown option \"--nothing\""},
      {{"-ix", "doc.txt"}, "unknown option \"-x\""},
      {{"--json=yes", "doc.txt"}, "--json takes no value"},
      {{"lsp", "doc.txt"}, "lsp takes no argument but --stdio, not \"doc.txt\""},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.problem);
    const ProcessResult result = Mirvak(b.arguments);
    ExpectExit(result, 2);
    EXPECT_TRUE(result.Err.starts_with("mirvak: "s + b.problem + "\n")) << result.Err;
  }
}

// What the program says it takes, the manual page and the shell's completion must agree: every
// long option of the help is in both, and every short one too.
TEST_F(MirvakCli, TheManualAndTheCompletionKnowEveryOptionOfTheHelp) {
  const ProcessResult help = Mirvak({"--help"});
  ExpectSuccess(help);
  const std::string manual = ReadFile(fs::path(MIRVAK_SOURCE_DIR) / "packaging" / "mirvak.1");
  const std::string completion =
      ReadFile(fs::path(MIRVAK_SOURCE_DIR) / "packaging" / "mirvak.bash-completion");
  // ReadFile gives an empty string for a file it cannot open, so a wrong path shows here and not
  // as a long list of unknown options.
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(completion.empty());
  std::vector<std::string> options;
  // Options are the words of the help that begin with "-" and a letter, or "--" and a letter.
  const std::string& text = help.Out;
  for (std::size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 1)) {
    // A hyphen counts only at the start of the text or after a space, which leaves out hyphens
    // inside words and the second one of "--".
    if (at > 0 && text[at - 1] != ' ') continue;
    std::size_t end = at + 1;
    if (end < text.size() && text[end] == '-') ++end;
    // After one or two hyphens a small letter must follow, so a lone dash or a ruled line is
    // passed over.
    if (end >= text.size() || !std::islower(static_cast<unsigned char>(text[end]))) continue;
    while (end < text.size() &&
           (std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-')) {
      ++end;
    }
    const std::string option = text.substr(at, end - at);
    // A short option is one letter.
    if (option[1] != '-' && option.size() != 2) continue;
    // The help may mention an option several times; each is checked once.
    if (std::find(options.begin(), options.end(), option) == options.end()) {
      options.push_back(option);
    }
  }
  // Shows that the scan above really finds options. If it found none, the loop below would have
  // nothing to check and would pass.
  for (const char* expected :
       {"--in-place", "--budget", "--explain", "--check", "--verify", "-j"}) {
    EXPECT_NE(std::find(options.begin(), options.end(), expected), options.end()) << expected;
  }
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    // roff writes a hyphen of an option as "\-".
    std::string inRoff;
    // "--in-place" is looked for as "\-\-in\-place".
    for (char c : option) inRoff += c == '-' ? "\\-" : std::string(1, c);
    EXPECT_NE(manual.find(inRoff), std::string::npos) << "the manual page";
    // A word of the completion's list, which stands in quotes.
    bool listed = false;
    // The word must have a space or a quote on both sides, in any of the four pairings; otherwise
    // "-j" would count as found wherever "--jobs" is listed.
    for (const char* before : {" ", "\""}) {
      for (const char* after : {" ", "\""}) {
        listed = listed || completion.find(before + option + after) != std::string::npos;
      }
    }
    EXPECT_TRUE(listed) << "the completion";
  }
}

TEST_F(MirvakCli, CheckOfAFileThatCannotBeReadExitsWithOne) {
  const ProcessResult result = Mirvak({"--check", "missing.txt"});
  // The code is the same 1 as for a document with warnings. What tells the two apart is that
  // standard output is empty and the reason stands on standard error.
  ExpectExit(result, 1);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err, "mirvak: missing.txt: No such file or directory\n");
}

TEST_F(MirvakCli, CheckDoesNotCombineWithRunOptions) {
  WriteFile("doc.txt", "dogs.\n");
  // The document would draw a warning and exit code 1 if it were checked, so the 2 expected below
  // shows that the options are refused before the file is looked at.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--check", "-i", "doc.txt"},
                                             {"--check", "--answers", "doc.txt"},
                                             {"--explain", "--check", "doc.txt"}}) {
    SCOPED_TRACE(arguments[1]);
    const ProcessResult result = Mirvak(arguments);
    ExpectExit(result, 2);
    EXPECT_EQ(ReadFile(folder_ / "doc.txt"), "dogs.\n");
  }
}

}  // namespace

}  // namespace mirvak
