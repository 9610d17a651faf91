/*
 * A modal dialog that edits the stored data of the security loaded in the manager window, with its
 * code fixed. The constructor reads the security's row afresh by the code captured from g_CurCode.
 * readAfresh fills the boxes and keeps that row in m_Read. Leaving the code or name box checks the
 * database for a clash. save() validates, replaces m_Read with the boxes' values and updates the
 * manager's caption. Closing with unsaved changes asks whether to save them first.
 */
#include "journal/frmModifyForm.h"

#include "app/FormHelpers.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/VbCompat.h"
#include "data/Database.h"
#include "journal/Securities.h"
#include "journal/frmManager.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace tv {

namespace {
// The one settings section under which the constructor restores and Form_Unload saves the dialog's
// position.
const QString kSection = QStringLiteral("Modify");
} // namespace

frmModifyForm::frmModifyForm()
    : SecurityForm(QStringLiteral("frmModifyForm"), {50, 50, 100, 200, 50, 50, 50, 25, 50, 50})
{
    setWindowTitle(QStringLiteral("修改证券信息"));
    setModal(true);

    // The code box is greyed and read-only, and colouredOnFocus in the header leaves box 0 out, so
    // focus does not recolour it.
    txtFields[0]->setReadOnly(true);
    SetBoxColours(txtFields[0], 0xE0E0E0, 0x000000);
    Picture1 = new QFrame(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    auto *p1 = new QHBoxLayout(Picture1);
    p1->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(QStringLiteral("==>>禁止修改!"), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Clicks on the label reach Label1_Click through this dialog's eventFilter.
    Label1->installEventFilter(this);
    p1->addWidget(Label1);
    codeRow()->addWidget(Picture1);

    // Opening: every step goes on when one fails.
    RestorePosition(this, kSection);
    // This title replaces the plain one set above, naming the current category and security from
    // the globals.
    setWindowTitle(QStringLiteral("正在 [ ") + g_CurCategory + QStringLiteral(" ] 区，修改 [ ") + g_CurSecurity +
                   QStringLiteral(" ] 证券"));
    // The security is the one the manager window has loaded, whatever its code box holds; its row is read
    // afresh, so the dialog shows and keeps what is stored, not what the journal read earlier.
    m_Code = g_CurCode;
    // Categories are loaded before readAfresh, which sets the category combo's text.
    loadCategories();
    readAfresh();
    m_Unsaved = false;
    m_HoverFrameShown = false;
    txtFields[0]->setFocus();
}

frmModifyForm::~frmModifyForm()
{
    formUnloaded(this);
}

void frmModifyForm::Label1_Click()
{
    MsgBox(QStringLiteral("此项不能修改，请注意！"), 64, QStringLiteral("提示:"));
}

// Enter is consumed and moves on as Tab does. On the name box, picEditFile_Click runs first and
// may destroy the dialog, which the QPointer catches. The Tab then starts from the focused widget
// if it is still inside the dialog, otherwise from box 1. Other keys return false and pass on.
bool frmModifyForm::txtFields_KeyPress(int index, QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (index == 1) {
            QPointer<frmModifyForm> self(this);
            picEditFile_Click();
            if (!self)
                return true;
            sendTab(QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())
                        ? QApplication::focusWidget()
                        : txtFields[1]);
        } else {
            sendTab(txtFields[index]);
        }
        return true;
    }
    return false;
}

void frmModifyForm::txtFields_LostFocus(int index)
{
    if (refuseQuote(index))
        return;
    // Only the code and the name are checked for a clash with another security.
    if (index != 0 && index != 1)
        return;
    const QString text = txtFields[index]->text();
    if (text == (index == 0 ? g_CurCode : g_CurSecurity))
        return; // the security's own code and name
    bool taken = false;
    try {
        Database db(g_DbPath, g_DbConnect);
        // m_Code is passed along with the typed text, so the lookup concerns the security being
        // edited.
        taken = index == 0 ? SecurityCodeTaken(db, text, m_Code) : SecurityNameTaken(db, text, m_Code);
    } catch (const DbError &e) {
        // On a database error the box is neither accepted nor refused: the text stays as typed.
        if (!ShowDatabaseTrouble(e))
            MsgBox(QStringLiteral("不能读取证券资料：") + e.message(), 16, QStringLiteral("错误"));
        return;
    }
    if (taken)
        refuseDuplicate(index);
}

void frmModifyForm::readAfresh()
{
    SecurityDetail d;
    try {
        Database db(g_DbPath, g_DbConnect);
        // A code no longer stored leaves the detail at its defaults.
        if (!LoadSecurityDetailOfCode(db, m_Code, d))
            d = SecurityDetail{};
    } catch (const DbError &e) {
        if (!ShowDatabaseTrouble(e))
            MsgBox(QStringLiteral("不能读取证券资料：") + e.message(), 16, QStringLiteral("错误"));
    }
    // m_Read keeps the row as read, so a later save replaces exactly that row.
    m_Read = d.row;
    // The list is in box order 0 to 9. Box 7 is blank here and is stamped with today's date just
    // below.
    const QStringList boxes = {m_Code,     d.name,  d.document, d.comment, d.target,
                               d.price,    d.change, QString(), d.stopLoss, d.buyPoint};
    for (int i = 0; i < 10; ++i)
        txtFields[i]->setText(boxes[i]);
    txtFields[7]->setText(FormatDate(Today())); // a save stamps today as the update date
    // The stored category when the row was read, otherwise the category the manager has current.
    Combo1->setEditText(d.row.isRead() ? d.category : g_CurCategory);
    m_Unsaved = false;
    // A security deleted meanwhile has nothing left to modify.
    if (!d.row.isRead() && isVisible())
        close();
}

bool frmModifyForm::save()
{
    // Checks run in order: account, name, then code. The first refusal stops the save before
    // anything is written.
    if (!lookUpAccount() ||
        refuseEmpty(1, QStringLiteral("证券名称不能空，且不能重复   "), QStringLiteral("证券名称有错误")) ||
        refuseEmpty(0, QStringLiteral("证券代码不能空 ，且不能重复  "), QStringLiteral("证券代码有错误")))
        return false;
    // storeBoxes builds the new row from the boxes and hands it, with the row as read, to
    // ReplaceSecurity.
    if (!storeBoxes([this](Database &db, const SecurityRow &row) { return ReplaceSecurity(db, m_Read, row); }))
        return false;
    if (frmManager *m = frmManager::existing())
        m->lblFileCaption->setText(txtFields[1]->text());
    SetStatusText(kIdleText);
    m_Unsaved = false;
    return true;
}

void frmModifyForm::SaveAdd_Click()
{
    // Only a successful save closes the dialog; a refused one leaves the boxes for correction.
    if (save())
        close();
}

void frmModifyForm::ExitB_Click()
{
    SetStatusText(kIdleText);
    close();
}

void frmModifyForm::Form_Unload()
{
    m_unloading = true;
    SavePosition(this, kSection);
    // The prompt appears only with unsaved changes. The unload goes on whatever save() returns.
    if (m_Unsaved && MsgBox(QStringLiteral("有修改记录，需要保存码？(Y/N)"), 36, QStringLiteral("未保存")) == vbYes)
        save();
}

bool frmModifyForm::eventFilter(QObject *watched, QEvent *event)
{
    // A left-button release on Label1 is consumed; every other event goes to SecurityForm.
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label1_Click();
        return true;
    }
    return SecurityForm::eventFilter(watched, event);
}

} // namespace tv
