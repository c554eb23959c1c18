#include "app/EditorText.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "base/LineBreaks.h"

namespace mirvak {

std::string_view EditorLineEnd(QsciScintilla& editor) {
  switch (editor.SendScintilla(QsciScintillaBase::SCI_GETEOLMODE)) {
    case QsciScintillaBase::SC_EOL_CRLF:
      return "\r\n";
    case QsciScintillaBase::SC_EOL_CR:
      return "\r";
    default:
      return "\n";
  }
}

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// True when a range may start or end at `at` of `bytes`: not inside a UTF-8 sequence and not
// between the CR and the LF of one line break.
bool IsCharacterBoundary(std::string_view bytes, std::size_t at) {
  if (at == 0 || at >= bytes.size()) return true;
  if (IsContinuationByte(bytes[at])) return false;
  return LineBreakLength(bytes, at - 1) != 2;
}

}  // namespace

bool ReplaceChangedText(QsciScintilla& editor, std::string_view text, long from) {
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  assert(from >= 0 && from <= length);
  // The range is read in place: the editor moves its gap out of that range alone, and the view
  // stays valid until the replacement below changes the buffer.
  const std::string_view old =
      length <= from
          ? std::string_view()
          : std::string_view(
                reinterpret_cast<const char*>(static_cast<std::intptr_t>(
                    editor.SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER,
                                         static_cast<unsigned long>(from), length - from))),
                static_cast<std::size_t>(length - from));
  const std::size_t common = std::min(old.size(), text.size());
  std::size_t prefix = 0;
  while (prefix < common && old[prefix] == text[prefix]) ++prefix;
  if (prefix == old.size() && prefix == text.size()) return false;
  std::size_t suffix = 0;
  while (suffix < common - prefix &&
         old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
    ++suffix;
  }
  // Both texts agree before `prefix` and after their last `suffix` bytes, so a boundary that is
  // one of a character in the old text is one in the new text too.
  while (!IsCharacterBoundary(old, prefix) || !IsCharacterBoundary(text, prefix)) --prefix;
  while (suffix > 0 && (!IsCharacterBoundary(old, old.size() - suffix) ||
                        !IsCharacterBoundary(text, text.size() - suffix))) {
    --suffix;
  }
  const std::string_view inserted = text.substr(prefix, text.size() - prefix - suffix);
  editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE,
                       static_cast<unsigned long>(from + static_cast<long>(prefix)),
                       from + static_cast<long>(old.size() - suffix));
  // The editor takes no null text, also for a replacement by nothing.
  editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                       static_cast<uintptr_t>(inserted.size()),
                       inserted.empty() ? "" : inserted.data());
  return true;
}

std::string EditorBytes(QsciScintilla& editor) {
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  if (length <= 0) return {};
  // The character pointer makes the buffer contiguous and stays valid until the next change.
  const auto* bytes = static_cast<const char*>(
      editor.SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
  return std::string(bytes, static_cast<std::size_t>(length));
}

TextLineList EditorLines(QsciScintilla& editor) {
  return TextLineList::FromFileText(EditorBytes(editor));
}

namespace {

// Replaces the whole buffer with `text`, already in the editor's line ends, as one change.
void ReplaceEditorText(QsciScintilla& editor, std::string_view text) {
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0UL, length);
  editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(text.size()),
                       static_cast<const char*>(text.data()));
  editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
  editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
  editor.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0UL);
}

}  // namespace

void SetEditorLines(QsciScintilla& editor, const TextLineList& lines) {
  ReplaceEditorText(editor, ConvertLineBreaks(lines.Text(), EditorLineEnd(editor)));
}

}  // namespace mirvak
