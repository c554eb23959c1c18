// The editor's reports to assistive technology (a screen reader), made only while one listens.
//
// The editor widget tells assistive technology of every insertion, deletion and caret move as a
// character offset from the start of the document, which it counts character by character each
// time, whether anything listens or not: near the end of a 100,000-line document that is tens of
// milliseconds per key. So while no assistive technology is active, an editor that follows this
// unit
//  - gets from the editor component only the notifications sent before a change (its
//    modification event mask), so the widget has no insertion or deletion to report, and
//  - is known to Qt's accessibility through a plain widget interface, which the widget's caret
//    reports do not look for.
// QsciScintilla emits textChanged and linesChanged only from the notifications left out, so this
// unit emits them instead, once the editor updates its view after a change (SCN_UPDATEUI).
// When assistive technology becomes active, the editor gets back all its notifications and the
// widget's own accessible text interface, at the widget's own cost per key; when it stops, the
// quiet ones again.
#pragma once

class QsciScintilla;

namespace mirvak {

// Makes `editor` follow assistive technology from now on, for as long as it exists. Call it
// before the editor holds any text or is shown.
void ReportToAssistiveTechnologyOnlyWhileListening(QsciScintilla& editor);

}  // namespace mirvak
