/*
 * Builds the shared dialog for a security's ten fields and its category, plus the checks and the
 * save step that derived dialogs call from their own click and leave-box handlers. The constructor
 * hooks every box, the picture label, the frame and the combo to eventFilter, which drives focus
 * colours, the leave-box hook, choosing a file by double-click and the hover frame around the
 * picture. loadCategories fills parallel name and account lists that lookUpAccount searches.
 * storeBoxes normalises and validates the boxes, then hands the row to a store function supplied
 * by the caller, using a freshly opened Database.
 */
#include "journal/SecurityForm.h"

#include "app/BoxHelpers.h"
#include "app/FormHelpers.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/VbCompat.h"
#include "data/Database.h"
#include "data/RowCheck.h"
#include "data/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv {

namespace {
// The captions are index-matched to txtFields: box 0 is the code, 1 the name, 2 the document path,
// and so on.
const QStringList kCaptions = {QStringLiteral("证券代码："), QStringLiteral("证券名称："), QStringLiteral("基本面："),
                               QStringLiteral("分析评论："), QStringLiteral("目标价："),   QStringLiteral("市场价格："),
                               QStringLiteral("涨跌幅："),   QStringLiteral("更新日期："), QStringLiteral("止损位："),
                               QStringLiteral("买入点：")};
// These are the target price, market price, stop-loss and buy-point boxes; they get numeric set-up
// and are normalised before each save.
constexpr int kNumberBoxes[4] = {4, 5, 8, 9};
} // namespace

SecurityForm::SecurityForm(const QString &name, const Lengths &lengths)
{
    setObjectName(name);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);
    for (int i = 0; i < 10; ++i) {
        txtFields[i] = new QLineEdit(Frame1);
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        LimitTypedLength(txtFields[i], lengths[i]);
        txtFields[i]->setMouseTracking(true);
        txtFields[i]->installEventFilter(this);
        // textChanged also fires on setText, so the normalisation in storeBoxes and a chosen file
        // both mark the dialog unsaved; nothing here clears the flag.
        connect(txtFields[i], &QLineEdit::textChanged, this, [this] { m_Unsaved = true; });
    }
    for (int i : kNumberBoxes)
        SetUpNumericBox(txtFields[i]);
    picEditFile = new QLabel(Frame1);
    picEditFile->setObjectName(QStringLiteral("picEditFile"));
    picEditFile->setPixmap(DocumentPicture());
    picEditFile->setMouseTracking(true);
    picEditFile->installEventFilter(this);
    const HoverLines lines = NewHoverLines(Frame1);
    lLeft = lines.left, lTop = lines.top, lRight = lines.right, lBottom = lines.bottom;
    // This button's frame: grey left and bottom, white top and right; a press swaps top and bottom only.
    SetLineColour(lLeft, 0x808080);
    SetLineColour(lRight, 0xFFFFFF);

    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->installEventFilter(this);

    auto *grid = new QGridLayout(Frame1);
    for (int i = 0; i < 10; ++i) {
        auto *label = new QLabel(kCaptions[i], Frame1);
        label->setBuddy(txtFields[i]);
        grid->addWidget(label, i, 0);
        if (i == 0) {
            // The row is kept so derived dialogs can place widgets beside the code box through
            // codeRow().
            m_codeRow = new QHBoxLayout;
            m_codeRow->addWidget(txtFields[0]);
            grid->addLayout(m_codeRow, i, 1);
        } else if (i == 2) {
            auto *row = new QHBoxLayout;
            row->addWidget(txtFields[2]);
            row->addWidget(picEditFile);
            grid->addLayout(row, i, 1);
        } else {
            grid->addWidget(txtFields[i], i, 1);
        }
    }
    auto *catLabel = new QLabel(QStringLiteral("证券类别："), Frame1);
    catLabel->setBuddy(Combo1);
    grid->addWidget(catLabel, 10, 0);
    grid->addWidget(Combo1, 10, 1);

    SaveAdd = new QPushButton(QStringLiteral("保存记录"), this);
    SaveAdd->setObjectName(QStringLiteral("SaveAdd"));
    ExitB = new QPushButton(QStringLiteral("关闭返回"), this);
    ExitB->setObjectName(QStringLiteral("ExitB"));
    connect(SaveAdd, &QPushButton::clicked, this, [this] { SaveAdd_Click(); });
    connect(ExitB, &QPushButton::clicked, this, [this] { ExitB_Click(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveAdd);
    buttons->addWidget(ExitB);
    auto *all = new QVBoxLayout(this);
    all->addWidget(Frame1);
    all->addLayout(buttons);
    setMinimumWidth(460);

    // Tab visits boxes 0 to 4, then stop-loss and buy point (8, 9), then market price, change and
    // update date (5, 6, 7), so box 7 is the last box and leads on to Combo1.
    const int order[10] = {0, 1, 2, 3, 4, 8, 9, 5, 6, 7};
    for (int k = 0; k + 1 < 10; ++k)
        setTabOrder(txtFields[order[k]], txtFields[order[k + 1]]);
    setTabOrder(txtFields[7], Combo1);
    setTabOrder(Combo1, SaveAdd);
    setTabOrder(SaveAdd, ExitB);
}

void SecurityForm::loadCategories()
{
    Combo1->clear();
    m_CatNames.clear();
    m_CatAccounts.clear();
    // -1 stands for an empty list; the index is updated per added row, so it ends at the size
    // minus one.
    m_CatLast = -1;
    try {
        Database db(g_DbPath, g_DbConnect);
        for (const CategoryRow &c : LoadCategories(db)) {
            m_CatNames << c.name;
            m_CatAccounts << c.account;
            Combo1->addItem(c.name);
            m_CatLast = int(m_CatNames.size()) - 1;
        }
    } catch (const DbError &e) {
        // The dialog opens all the same; with no category listed nothing can be saved.
        ShowDatabaseTrouble(e);
    }
}

bool SecurityForm::lookUpAccount()
{
    const QString text = Combo1->currentText();
    // The match is an exact comparison with the typed text, so a duplicated category name resolves
    // to its first account.
    for (int i = 0; i <= m_CatLast; ++i) {
        if (m_CatNames[i] == text) {
            // storeBoxes copies g_CurAccount into the row, so this lookup must run before a save
            // for the row to carry the chosen account.
            g_CurAccount = m_CatAccounts[i];
            return true;
        }
    }
    // Filing the security under some other account would hide it from its category.
    MsgBox(QStringLiteral("没有这个证券类别，请从列表中选择证券类别!"), 48, QStringLiteral("证券类别有错误"));
    Combo1->setFocus();
    return false;
}

bool SecurityForm::refuseEmpty(int index, const QString &message, const QString &title)
{
    // Whitespace-only text counts as empty because it is trimmed before the test.
    if (!Trim(txtFields[index]->text()).isEmpty())
        return false;
    MsgBox(message, 64, title);
    refocus(txtFields[index]);
    return true;
}

bool SecurityForm::storeBoxes(const std::function<SecurityOutcome(Database &, const SecurityRow &)> &store)
{
    // The normalised text is written back into the boxes, so what gets stored is what the boxes
    // then show.
    for (int i : kNumberBoxes)
        txtFields[i]->setText(NormaliseNumberText(txtFields[i]->text()));
    SecurityRow row;
    for (int i = 0; i < 10; ++i)
        row.boxes[i] = txtFields[i]->text();
    // A box is checked on leaving it, but a save can come without that: the question on closing asks for one.
    if (const int bad = RefuseUnstorableAt(QStringList(row.boxes.begin(), row.boxes.end())); bad >= 0) {
        refocus(txtFields[bad]);
        return false;
    }
    row.account = g_CurAccount;
    SecurityOutcome outcome;
    try {
        Database db(g_DbPath, g_DbConnect);
        outcome = store(db, row);
    } catch (const DbError &e) {
        // When ShowDatabaseTrouble does not handle the error, a generic message with the error
        // text is shown instead.
        if (!ShowDatabaseTrouble(e))
            MsgBox(QStringLiteral("证券没有保存：") + e.message(), 16, QStringLiteral("错误"));
        return false;
    }
    if (outcome == SecurityOutcome::Saved)
        return true;
    if (outcome == SecurityOutcome::Changed || outcome == SecurityOutcome::Gone) {
        MsgBox(RecordChangedText(outcome == SecurityOutcome::Gone ? RowState::Gone : RowState::Changed), 48,
               QStringLiteral("提示："));
        // readAfresh does nothing by default; a derived dialog can override it to show the row as
        // it now stands.
        readAfresh();
        return false;
    }
    // Any other outcome counts as a duplicate: CodeTaken focuses the code box, and anything else
    // focuses the name box.
    const int index = outcome == SecurityOutcome::CodeTaken ? 0 : 1;
    MsgBox(index == 0 ? QStringLiteral("重复的证券代码,请修改!") : QStringLiteral("重复的证券名称,请修改!"), 48,
           QStringLiteral("警告!"));
    refocus(txtFields[index]);
    return false;
}

bool SecurityForm::refuseQuote(int index)
{
    if (!RefuseSpecialChar(txtFields[index]->text()))
        return false;
    refocus(txtFields[index]);
    return true;
}

void SecurityForm::refuseDuplicate(int index)
{
    MsgBox(index == 0 ? QStringLiteral("重复的证券代码,请修改!") : QStringLiteral("重复的证券名称,请修改!"), 48,
           QStringLiteral("警告!"));
    // Unlike a duplicate refused by storeBoxes, the box is emptied here.
    txtFields[index]->clear();
    refocus(txtFields[index]);
}

void SecurityForm::refocus(QWidget *w)
{
    // The flag is set only around this setFocus, so a FocusOut delivered during the call skips
    // txtFields_LostFocus.
    m_redirecting = true;
    w->setFocus(Qt::OtherFocusReason);
    m_redirecting = false;
}

void SecurityForm::sendTab(QWidget *from)
{
    if (!from)
        return;
    // A synthetic Tab press is sent straight to the widget so its own focus-moving handling runs;
    // a null widget is ignored.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(from, &tab);
}

void SecurityForm::picEditFile_Click()
{
    // The last file chosen, saved under Config/Add, is offered as the starting point for the next
    // choice.
    const QString preset = GetSetting(ExeAppName(), QStringLiteral("Config"), QStringLiteral("Add"));
    const QString file = ChooseOpenFile(this, QStringLiteral("请选择文件"), preset,
                                        QStringLiteral("所有文件(*.*)") + QStringLiteral(" (*)"));
    if (file.isEmpty()) {
        // On cancel, the focus returns to the document box when it holds text, and otherwise moves
        // on to the comment box.
        txtFields[Trim(txtFields[2]->text()).isEmpty() ? 3 : 2]->setFocus(Qt::OtherFocusReason);
        return;
    }
    txtFields[2]->setText(file);
    SaveSetting(ExeAppName(), QStringLiteral("Config"), QStringLiteral("Add"), file);
    txtFields[3]->setFocus(Qt::OtherFocusReason);
}

// By default no key is swallowed; derived dialogs override this for their own filtering.
bool SecurityForm::txtFields_KeyPress(int, QKeyEvent *) { return false; }

void SecurityForm::showHoverFrame(bool on)
{
    ShowHoverLines({lLeft, lTop, lRight, lBottom}, picEditFile, on);
    // The flag lets mouse moves over the frame or the boxes hide the hover frame only while it is
    // shown.
    m_HoverFrameShown = on;
}

int SecurityForm::boxIndex(const QObject *o) const
{
    for (int i = 0; i < 10; ++i)
        if (txtFields[i] == o)
            return i;
    return -1;
}

bool SecurityForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (watched == picEditFile) {
        const HoverButton b = HoverButtonEvent(picEditFile, {lLeft, lTop, lRight, lBottom}, event, m_HoverFrameShown,
                                               [this] { showHoverFrame(true); });
        if (b == HoverButton::Released)
            picEditFile_Click();
        // Every event the hover helper takes is consumed, and a release over the picture acts as a
        // click.
        return b != HoverButton::NotTaken || FormDialog::eventFilter(watched, event);
    }
    if (watched == Frame1) {
        if (t == QEvent::MouseMove && m_HoverFrameShown)
            showHoverFrame(false);
        return FormDialog::eventFilter(watched, event);
    }
    // Combo1 also passes through this filter; it gets index -1 and goes straight to the base
    // class.
    const int i = boxIndex(watched);
    if (i < 0)
        return FormDialog::eventFilter(watched, event);
    QLineEdit *box = txtFields[i];
    switch (t) {
    case QEvent::FocusIn:
        if (colouredOnFocus(i)) {
            SetBoxColours(box, 0xC0C0FF, 0xFFFFFF);
            SelectWhenFocused(box, false);
        }
        break;
    case QEvent::FocusOut:
        if (colouredOnFocus(i))
            SetBoxColours(box, 0xFFFFFF, 0x000000);
        // The leave-box check is skipped while the focus is being redirected, while the window is
        // unloading, or when the focus did not move within this window.
        if (!m_redirecting && !m_unloading && FocusMovedWithinWindow(static_cast<QFocusEvent *>(event), box))
            txtFields_LostFocus(i);
        break;
    case QEvent::KeyPress:
        if (txtFields_KeyPress(i, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    case QEvent::MouseButtonDblClick:
        // A double-click in the document box opens the same file chooser as the picture, and the
        // event is consumed.
        if (i == 2) {
            picEditFile_Click();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (m_HoverFrameShown)
            showHoverFrame(false);
        break;
    default:
        break;
    }
    return FormDialog::eventFilter(watched, event);
}

} // namespace tv
