#pragma once

#include <QString>

namespace tv {

// The key filter of numeric boxes, on the box's text and selection: a "-" only in front, one ".",
// digits, backspace, and a blank only over a selection. Returns the key, or 0 when it is swallowed;
// `beep` tells whether a swallowed "-" should sound.
int NumericKeyRule(int key, const QString &text, int selectionStart, int selectionLength, bool *beep = nullptr);

// What an edit that turned `before` into `after` (a paste, a drop, an input method's text) leaves when its
// new text is typed over the text it replaced one character at a time through the filter: the characters
// the filter swallows are dropped, and the text replaced goes only with the first character that passes
// (as a swallowed key leaves a selection). Taking text away always passes, as backspace does. `caret`
// gets the position after the last character that went in.
QString NumericEditFiltered(const QString &before, const QString &after, int *caret = nullptr);

} // namespace tv
