// A document as a file holds it: its lines, the encoding they came in and the line break it uses.
// `mirvak` and the window load, run and write this one model.
//
// Loading cuts the bytes into lines at CR LF, lone CR and lone LF; a break at the very end adds
// one empty line, so writing the lines back joined by the file's break gives the file's bytes
// again (when it used one kind of break). A NUL byte is an ordinary byte. The lines are held as
// one text (TextLineList), so a large file is not cut into one string per line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/LineBreaks.h"
#include "document/Platform.h"
#include "document/TextCodec.h"
#include "document/TextLineList.h"

namespace mirvak {

struct Document {
  TextLineList Lines;
  TextEncoding Encoding = TextEncoding::Utf8;
  std::string LineBreak = "\n";  // the file's first line break; "\n" when it has none
  // The file as it was when it was read; a write checks that it is still so.
  FileStamp Stamp;
};

// Decodes a file's bytes and takes them as lines by the load rule (TextLineList::FromFileText).
// Valid UTF-8 is kept in the buffer it came in. Nothing when they cannot be decoded
// (kNotValidUtf16).
std::optional<Document> ParseDocument(std::string bytes);

// Reads all bytes of the regular file at `path` and its stamp. On failure returns false and sets
// `error` to the message the user sees ("Cannot open file "<full path>". <reason>"); anything but
// a regular file is refused at once ("It is not a regular file").
// With `spare`, the buffer is read with that much room after the bytes (see ReadRegularFile).
bool ReadWholeFile(const std::string& path, std::string& bytes, FileStamp& stamp,
                   std::string& error, SpareRoom spare = nullptr);

// Reads the file at `path` into `document`. On failure returns false, leaves `document` as it
// was and sets `error` to the message the user sees ("Cannot open file "<full path>". <reason>").
bool LoadDocument(const std::string& path, Document& document, std::string& error);

// The lines in the document's encoding, after its byte-order mark, joined by its line break; with
// `breakAfterLast` a break also follows the last line. Fails (returns false, sets `error`) when the
// encoding cannot hold a character of the text.
bool EncodeDocument(const Document& document, bool breakAfterLast, std::string& bytes,
                    std::string& error);

// The message of a text that `encoding` cannot hold.
std::string CannotEncodeMessage(TextEncoding encoding);

// How a write ended. ChangedSinceRead is told apart so that a caller can offer to overwrite
// the other program's changes, to take them, or to leave the file alone.
enum class WriteResult { Written, Failed, ChangedSinceRead };

// Writes `bytes` to `path` through a temporary file in the same folder and a rename (see
// ReplaceRegularFile), so a failure never leaves a half-written file. With `readStamp`, a file that
// is no longer the one read at that stamp is left alone (ChangedSinceRead). On failure sets `error`
// ("Cannot write file "<full path>". <reason>").
// With `writtenStamp`, a written file's new stamp is stored there: the stamp that the next write
// of the same document checks against.
WriteResult WriteFileChecked(const std::string& path, std::string_view bytes,
                             const FileStamp* readStamp, std::string& error,
                             FileStamp* writtenStamp = nullptr);
// The same with the bytes handed out by `produce`.
WriteResult WriteFileChecked(const std::string& path, const FileStamp* readStamp,
                             const std::function<bool(const ByteWriter& write)>& produce,
                             std::string& error, FileStamp* writtenStamp = nullptr);
// WriteFileChecked without a stamp (a new file, or one the user chose to overwrite).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// Writes the document's lines back to `path` as a file holds them: its byte-order mark, each line
// followed by the file's line break, in its encoding, through WriteFileChecked with the
// document's stamp. Fails with the message of EncodeDocument, before anything is written, when
// the encoding cannot hold the text.
WriteResult WriteDocumentFile(const std::string& path, const Document& document,
                              std::string& error);
// The same with the bytes that `more` writes after the lines (lines in the document's encoding,
// such as the answer lines of a streamed run); the write fails when `more` returns false.
WriteResult WriteDocumentFile(const std::string& path, const Document& document,
                              const std::function<bool(const ByteWriter& write)>& more,
                              std::string& error);

// The message of a failed open: Cannot open file "<full path>". <reason>, where the reason is the
// system's text for `errorCode` with trailing spaces, control characters and full stops removed.
std::string CannotOpenMessage(const std::string& path, int errorCode);
std::string CannotWriteMessage(const std::string& path, int errorCode);
// The same with a reason of the program's own ("It is not a regular file").
std::string CannotOpenMessage(const std::string& path, std::string_view reason);
std::string CannotWriteMessage(const std::string& path, std::string_view reason);

// The system's text for `errorCode`, with trailing spaces, control characters and full stops
// removed: the reason in the messages above.
std::string SystemReason(int errorCode);

// The reason of a message that CannotOpenMessage or CannotWriteMessage made, for a caller that
// names the file its own way (mirvak: FILE: reason); any other message whole.
std::string_view FailureReason(std::string_view message);

inline constexpr std::string_view kNotRegularFile = "It is not a regular file";
inline constexpr std::string_view kChangedSinceRead =
    "It was changed by another program since it was read";

// A failure message as the user sees it: a "." is added when its last character has a higher
// code than ".".
std::string FailureText(std::string message);

// `path` resolved against the current working directory.
std::string FullPath(const std::string& path);

}  // namespace mirvak
