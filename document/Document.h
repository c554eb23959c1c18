// A document as a file holds it: its lines, the encoding they came in and the line break it uses.
//
// Loading cuts the bytes into lines at CR LF, lone CR and lone LF; a break at the very end adds
// one empty line, so writing the lines back joined by the file's break gives the file's bytes
// again (when it used one kind of break). A NUL byte is an ordinary byte.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/TextCodec.h"
#include "document/TextLineList.h"

struct Document {
  std::vector<std::string> Lines;  // UTF-8, no CR or LF
  TextEncoding Encoding = TextEncoding::Utf8;
  std::string LineBreak = "\n";  // the file's first line break; "\n" when it has none
};

// The same document held as one text (see TextLineList): what `mirvak` loads, runs and writes, so
// that a large file is not cut into one string per line.
struct DocumentText {
  TextLineList Lines;
  TextEncoding Encoding = TextEncoding::Utf8;
  std::string LineBreak = "\n";  // the file's first line break; "\n" when it has none
};

// The load rule over bytes already decoded: a line runs up to the next CR or LF; after it one CR
// and then one LF are skipped; a final CR or LF adds one empty line; no bytes give no lines.
std::vector<std::string> SplitFileLines(std::string_view text);

// The first line break of `bytes` ("\r\n", "\r" or "\n"), or "\n" when there is none.
std::string FirstLineBreak(std::string_view bytes);

// Decodes and splits a file's bytes.
Document ParseDocument(std::string_view bytes);

// Decodes a file's bytes and takes them as lines by the load rule. Valid UTF-8 is kept in the
// buffer it came in.
DocumentText ParseDocumentText(std::string bytes);

// Reads all bytes of the file at `path`. On failure returns false and sets `error` to the message
// the user sees ("Cannot open file "<full path>". <reason>").
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// Reads the file at `path` into `document`. On failure returns false, leaves `document` as it
// was and sets `error` to the message the user sees ("Cannot open file "<full path>". <reason>").
bool LoadDocument(const std::string& path, Document& document, std::string& error);
// The same for a DocumentText.
bool LoadDocumentText(const std::string& path, DocumentText& document, std::string& error);

// Reads all bytes of a stream such as standard input. For a file, room for a quarter more is
// reserved after its bytes: a loaded text grows in its own buffer (its breaks become CR LF, the
// answers are appended), and room that is never written costs no memory.
bool ReadAllFromFd(int fd, std::string& bytes);

// Writes every byte to `fd`, NUL bytes included; false with errno set when the stream refuses.
bool WriteAllToFd(int fd, std::string_view bytes);

// The lines in the document's encoding, joined by its line break; with `breakAfterLast` a break
// also follows the last line. Fails (returns false, sets `error`) when the encoding cannot hold a
// character of the text.
bool EncodeDocument(const Document& document, bool breakAfterLast, std::string& bytes,
                    std::string& error);

// The message of a text that `encoding` cannot hold.
std::string CannotEncodeMessage(TextEncoding encoding);

// Writes `bytes` to `path` through a temporary file in the same folder and a rename, so a failure
// never leaves a half-written file. On failure returns false and sets `error`
// ("Cannot write file "<full path>". <reason>").
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);
// The same with the bytes written by `writeBytes` to the temporary file's descriptor; it returns
// false with errno set when the file refuses them.
bool WriteFileAtomically(const std::string& path, const std::function<bool(int fd)>& writeBytes,
                         std::string& error);

// Writes the document's lines back to `path` as a file holds them: each line followed by the
// file's line break, in its encoding, through WriteFileAtomically. Fails with the message of
// EncodeDocument, before anything is written, when the encoding cannot hold the text.
bool WriteDocumentTextFile(const std::string& path, const DocumentText& document,
                           std::string& error);

// The message of a failed open: Cannot open file "<full path>". <reason>, where the reason is the
// system's text for `errorCode` with trailing spaces, control characters and full stops removed.
std::string CannotOpenMessage(const std::string& path, int errorCode);
std::string CannotWriteMessage(const std::string& path, int errorCode);

// A failure message as the user sees it: a "." is added when its last character has a higher
// code than ".".
std::string FailureText(std::string message);

// `path` resolved against the current working directory.
std::string FullPath(const std::string& path);
