// A document as a file holds it: its lines, the encoding they came in and the line break it uses.
//
// Loading cuts the bytes into lines at CR LF, lone CR and lone LF; a break at the very end adds
// one empty line, so writing the lines back joined by the file's break gives the file's bytes
// again (when it used one kind of break). A NUL byte is an ordinary byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/TextCodec.h"

struct Document {
  std::vector<std::string> Lines;  // UTF-8, no CR or LF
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

// Reads the file at `path` into `document`. On failure returns false, leaves `document` as it
// was and sets `error` to the message the user sees ("Cannot open file "<full path>". <reason>").
bool LoadDocument(const std::string& path, Document& document, std::string& error);

// Reads all bytes of a stream such as standard input.
bool ReadAllFromFd(int fd, std::string& bytes);

// Writes every byte to `fd`, NUL bytes included; false with errno set when the stream refuses.
bool WriteAllToFd(int fd, std::string_view bytes);

// The lines in the document's encoding, joined by its line break; with `breakAfterLast` a break
// also follows the last line. Fails (returns false, sets `error`) when the encoding cannot hold a
// character of the text.
bool EncodeDocument(const Document& document, bool breakAfterLast, std::string& bytes,
                    std::string& error);

// Writes `bytes` to `path` through a temporary file in the same folder and a rename, so a failure
// never leaves a half-written file. On failure returns false and sets `error`
// ("Cannot write file "<full path>". <reason>").
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// The message of a failed open: Cannot open file "<full path>". <reason>, where the reason is the
// system's text for `errorCode` with trailing spaces, control characters and full stops removed.
std::string CannotOpenMessage(const std::string& path, int errorCode);
std::string CannotWriteMessage(const std::string& path, int errorCode);

// A failure message as the user sees it: a "." is added when its last character has a higher
// code than ".".
std::string FailureText(std::string message);

// `path` resolved against the current working directory.
std::string FullPath(const std::string& path);
