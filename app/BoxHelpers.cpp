#include "app/BoxHelpers.h"

#include "app/NumericKey.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/TypedDate.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <cmath>

namespace tv {

void NumericKeyFilter(int &keyAscii, QLineEdit *box)
{
    const int start = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    const int length = box->hasSelectedText() ? int(box->selectedText().size()) : 0;
    bool beep = false;
    keyAscii = NumericKeyRule(keyAscii, box->text(), start, length, &beep);
    if (beep)
        Beep();
}

namespace {

// The key of a key press as a typed character: its character code, 8 for backspace, 1 to 26 for Ctrl
// with a letter, 0 for keys that type nothing (arrows, Tab, Enter, Esc, Alt shortcuts).
int typedKey(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace)
        return 8;
    if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        return 0;
    // Ctrl with a letter types nothing: the editing keys (select all, copy, paste, cut, undo) are the
    // box's own, and what a paste brings in is filtered by the box's validator as typed keys are.
    if (event->modifiers() & Qt::ControlModifier)
        return 0;
    const QString text = event->text();
    if (text.size() != 1 || !text[0].isPrint())
        return 0;
    return text[0].unicode();
}

class NumericKeys : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress)
            return false;
        int key = typedKey(static_cast<QKeyEvent *>(ev));
        if (!key)
            return false; // Enter, Tab and the like are the window's own
        NumericKeyFilter(key, static_cast<QLineEdit *>(obj));
        return key == 0;
    }
};

// Every change of a box's text passes here before it is shown; a refused one is undone at once.
class BoxValidator : public QValidator
{
public:
    explicit BoxValidator(QLineEdit *box) : QValidator(box), m_box(box), m_last(box->text())
    {
        connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { m_last = text; });
    }
    int maximum = -1;
    bool numeric = false;

    State validate(QString &input, int &pos) const override
    {
        // The program's setText leaves the box unmodified; only the operator's edits are filtered, as the
        // keys typed are: what the filter would swallow is dropped.
        if (numeric && m_box->isModified() && input != m_last) {
            int caret = pos;
            const QString kept = NumericEditFiltered(m_last, input, &caret);
            if (kept == m_last)
                return Invalid; // nothing of it passes: the box stays as it was
            if (kept != input) {
                input = kept;
                pos = caret;
            }
        }
        if (maximum >= 0 && input.size() > maximum)
            return Invalid;
        return Acceptable;
    }

private:
    QLineEdit *m_box;
    QString m_last; // the text before the change being judged
};

BoxValidator *boxValidator(QLineEdit *box)
{
    auto *v = dynamic_cast<BoxValidator *>(const_cast<QValidator *>(box->validator()));
    if (!v) {
        v = new BoxValidator(box);
        box->setValidator(v);
    }
    return v;
}

} // namespace

void SetUpNumericBox(QLineEdit *box)
{
    boxValidator(box)->numeric = true;
    box->installEventFilter(new NumericKeys(box));
    // Numbers are typed as keys; an input method's text is refused above all the same.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void LimitTypedLength(QLineEdit *box, int maximum)
{
    boxValidator(box)->maximum = maximum;
}

int TypedLengthLimit(const QLineEdit *box)
{
    const auto *v = dynamic_cast<const BoxValidator *>(box->validator());
    return v && v->maximum >= 0 ? v->maximum : box->maxLength();
}

void SetUpFigureBox(QLineEdit *box, const QString &widest)
{
    // A text put in by the program leaves the box unmodified; QLineEdit puts the caret, and so the view,
    // at its end.
    QObject::connect(box, &QLineEdit::textChanged, box, [box] {
        if (!box->isModified())
            box->setCursorPosition(0);
    });
    // The box's size hint is room for 17 "x" and its frame and margins; the text shows without
    // scrolling when its width, its bearings and the caret's pixel fit in that room.
    box->ensurePolished();
    const QFontMetrics fm(box->font());
    const int frame = box->sizeHint().width() - 17 * fm.horizontalAdvance(u'x');
    const int text = int(std::ceil(QFontMetricsF(box->font()).horizontalAdvance(widest))) + 1 +
                     std::max(0, -fm.minLeftBearing()) + std::max(0, -fm.minRightBearing());
    box->setMinimumWidth(std::max(box->minimumWidth(), frame + text));
}

namespace {

// QDateEdit reads a typed text section by section: a "3" in the day of February cannot begin a day of
// February, so it is taken as the 3rd at once and the "0" after it is dropped; a 29th or 31st that the
// month has not is cut to its last day; and every section typed is taken as a change of the date, so
// typing 2026-02-30 over 2026-12-12 reported 2026-02-12 on the way. Here the text is judged whole
// first, a day that does not exist is refused before any of that, and a typed date is taken only once
// it is whole (its last section typed) or the picker is left: a refusal puts back the date held before
// the typing began.
class DatePicker : public QDateEdit
{
public:
    DatePicker(QWidget *parent, QString title) : QDateEdit(parent), m_title(std::move(title))
    {
        setKeyboardTracking(false);
        // Judged once the key that changed the text has been handled, sections and selection included.
        connect(lineEdit(), &QLineEdit::textEdited, this,
                [this] { QMetaObject::invokeMethod(this, [this] { takeIfWhole(); }, Qt::QueuedConnection); });
    }

protected:
    // One Tab enters the picker and one leaves it; within it the arrow keys move between the sections.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return QDateEdit::event(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
            !(event->modifiers() & ~Qt::KeypadModifier)) {
            const int next = currentSectionIndex() + (event->key() == Qt::Key_Right ? 1 : -1);
            if (next >= 0 && next < sectionCount()) {
                setCurrentSectionIndex(next);
                setSelectedSection(sectionAt(next));
            }
            event->accept();
            return;
        }
        // A section typed whole moves on to the next by itself; the separator typed after it then only
        // confirms the move, where Qt would move on a second time and put the month into the day.
        const QString text = event->text();
        const bool typedSeparator = text.size() == 1 && text[0].isPrint() && !text[0].isDigit();
        if (m_movedOn && typedSeparator) {
            m_movedOn = false;
            event->accept();
            return;
        }
        const int section = currentSectionIndex();
        QDateEdit::keyPressEvent(event);
        m_movedOn = text.size() == 1 && text[0].isDigit() && currentSectionIndex() != section;
    }

    QValidator::State validate(QString &input, int &pos) const override
    {
        // Keys that come after a refused one, before the date is put back, change nothing.
        if (m_refusing)
            return QValidator::Invalid;
        const TypedDate typed = JudgeTypedDate(input, false);
        if (typed.kind == TypedDate::Partial)
            return QValidator::Intermediate; // also where Qt would take a shorter day than is being typed
        if (typed.kind == TypedDate::NoSuchDate) {
            refuse();
            return QValidator::Invalid;
        }
        QString read = input;
        int at = pos;
        const QValidator::State state = QDateEdit::validate(read, at);
        // Qt's reading of a whole new date may keep a section of the old one: the date is taken as typed.
        if (typed.kind == TypedDate::Real && !typed.padded && read != input)
            return typed.date >= minimumDate() && typed.date <= maximumDate() ? QValidator::Acceptable
                                                                              : QValidator::Intermediate;
        input = read;
        pos = at;
        return state;
    }

    // At the end of the typing a day or month of one digit is what was typed.
    void fixup(QString &input) const override
    {
        const TypedDate typed = JudgeTypedDate(input, true);
        if (typed.kind == TypedDate::Real)
            input = textFromDateTime(QDateTime(typed.date, time()));
        else if (typed.kind == TypedDate::NoSuchDate)
            refuse(); // the text stays, so the picker goes back to its date
        else if (typed.kind == TypedDate::Other)
            QDateEdit::fixup(input);
    }

    QDateTime dateTimeFromText(const QString &text) const override
    {
        const TypedDate typed = JudgeTypedDate(text, false);
        if (typed.kind == TypedDate::Real && !typed.padded)
            return QDateTime(typed.date, time());
        return QDateEdit::dateTimeFromText(text);
    }

private:
    // The typing reached the end of a whole date: the caret stands after its last section, nothing is
    // selected for typing over, and no section can still grow.
    void takeIfWhole()
    {
        const QLineEdit *edit = lineEdit();
        if (m_refusing || !hasFocus() || edit->hasSelectedText() || edit->cursorPosition() != edit->text().size())
            return;
        const TypedDate typed = JudgeTypedDate(edit->text(), false);
        if (typed.kind == TypedDate::Real && typed.date >= minimumDate() && typed.date <= maximumDate())
            setDate(typed.date);
    }

    // The text is judged inside the box's own editing: the date is put back, and the message shown,
    // once that is over.
    void refuse() const
    {
        if (m_refusing)
            return;
        m_refusing = true;
        auto *self = const_cast<DatePicker *>(this);
        QMetaObject::invokeMethod(
            self,
            [self] {
                self->setDate(self->date());
                self->m_refusing = false;
                MsgBox(kWrongValueText, 16, self->m_title);
            },
            Qt::QueuedConnection);
    }

    QString m_title;
    mutable bool m_refusing = false;
    bool m_movedOn = false; // the last key typed a section whole and moved on to the next
};

} // namespace

QDateEdit *NewDatePicker(QWidget *parent, const QString &name, const QString &title)
{
    auto *p = new DatePicker(parent, title);
    p->setObjectName(name);
    p->setCalendarPopup(true);
    p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return p;
}

} // namespace tv
