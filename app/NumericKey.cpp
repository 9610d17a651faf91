/*
 * Filters the keys typed into numeric boxes. NumericKeyRule judges one key against the current
 * text and selection. NumericEditFiltered replays a many-character edit through that rule,
 * updating the text after each character it accepts, so each later character is judged against
 * what has already gone in.
 */
#include "app/NumericKey.h"

#include <algorithm>

namespace tv {

int NumericKeyRule(int key, const QString &text, int selectionStart, int selectionLength, bool *beep)
{
    if (beep)
        *beep = false;
    switch (key) {
    case '-':
        // A leading "-" is refused even when the selection starts at 0 over the "-" already there.
        if (selectionStart != 0 || text.startsWith(u'-')) {
            if (beep)
                *beep = true;
            return 0;
        }
        return key;
    // Backspace always passes.
    case 8:
        return key;
    case ' ':
        return selectionLength != 0 ? key : 0;
    case '.':
        return text.contains(u'.') ? 0 : key;
    default:
        return (key >= '0' && key <= '9') ? key : 0;
    }
}

QString NumericEditFiltered(const QString &before, const QString &after, int *caret)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    // The tail is capped so that it never reaches back into the common head. For example, "12"
    // becoming "1a2" gives head 1, tail 1 and typed "a".
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const QString typed = after.mid(head, after.size() - head - tail);
    int at = int(head);
    if (typed.isEmpty()) { // text taken away
        if (caret)
            *caret = at;
        return after;
    }
    QString text = before;
    int replaced = int(before.size() - head - tail);
    for (const QChar c : typed) {
        // A control character never comes from a key that types it.
        if (c.unicode() < 32 || NumericKeyRule(c.unicode(), text, at, replaced) == 0)
            continue;
        // The replaced span goes only with the first accepted character; later ones are inserted
        // after it.
        text.replace(at, replaced, c);
        ++at;
        replaced = 0;
    }
    if (caret)
        *caret = at;
    return text;
}

} // namespace tv
