/*
 * Edits the Config row through six boxes and applies its desktop picture to the main window. The
 * constructor builds the boxes and calls load, which reads the table through readConfig;
 * readConfig fills the boxes and records m_read, the saved picture path and the loaded texts.
 * OkSave_Click checks the boxes, tests m_read with CompanyRowState, sets the main window's picture
 * and then calls SaveCompanyInfo, putting the old picture back when the write fails or is refused.
 * Each refusal goes through rowChanged, which reads the table afresh so that the next save is
 * tested against the row now stored.
 */
#include "admin/ConfigForm.h"

#include "admin/CompanyInfo.h"

#include "admin/SelectFile.h"
#include "app/BoxHelpers.h"
#include "app/FormHelpers.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/VbCompat.h"
#include "app/frmMain.h"
#include "data/Database.h"
#include "quotes/frmemail.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv {

namespace {
// Box index -> field position of the Config row, and the boxes' maximum lengths.
constexpr int kFieldOfBox[6] = {0, 2, 3, 4, 1, 5};
// Indexed by box, not by field: 5 limits the person in charge and 100 the picture path.
constexpr int kMaxLength[6] = {40, 40, 40, 5, 40, 100};
const QString kSection = QStringLiteral("ConfigForm");
} // namespace

ConfigForm::ConfigForm()
{
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(QStringLiteral("系统配置"));

    // This dialog filters every box; eventFilter uses that for the focus colours, the
    // special-character check and the arrow keys.
    for (int i = 0; i < 6; ++i) {
        CC[i] = new QLineEdit(this);
        CC[i]->setObjectName(QStringLiteral("CC_%1").arg(i));
        LimitTypedLength(CC[i], kMaxLength[i]);
        CC[i]->installEventFilter(this);
    }
    auto *Frame1 = new QGroupBox(QStringLiteral("公司名称"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *f1 = new QVBoxLayout(Frame1);
    f1->addWidget(CC[0]);

    // Label3(0..3) stand beside boxes 1, 2, 4 and 3; the rows show phone, fax, person in charge, address.
    auto *info = new QGridLayout;
    const QList<std::pair<const char *, int>> labels = {{"公司电话：", 1}, {"公司传真：", 2}, {"公司地址：", 4}, {"负责人：", 3}};
    for (int i = 0; i < labels.size(); ++i) {
        auto *l = new QLabel(QString::fromUtf8(labels[i].first), this);
        l->setObjectName(QStringLiteral("Label3_%1").arg(i));
        l->setBuddy(CC[labels[i].second]);
        // Each box goes to grid row index minus one, so the person in charge (box 3) lands in row
        // 2 and the address (box 4) in row 3.
        const int row = labels[i].second == 4 ? 3 : labels[i].second - 1;
        info->addWidget(l, row, 0);
        info->addWidget(CC[labels[i].second], row, 1);
    }

    auto *Frame3 = new QGroupBox(QStringLiteral("系统桌面"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto *Label2 = new QLabel(QStringLiteral("桌面图片文件路径及名称"), Frame3);
    Label2->setObjectName(QStringLiteral("Label2"));
    Command1 = new QPushButton(QStringLiteral("选择图片"), Frame3);
    Command1->setObjectName(QStringLiteral("Command1"));
    auto *f3 = new QGridLayout(Frame3);
    f3->addWidget(Label2, 0, 0, 1, 2);
    f3->addWidget(CC[5], 1, 0);
    f3->addWidget(Command1, 1, 1);

    auto *Label1 = new QLabel(QStringLiteral("为 了 方 便 使 用 ， 请 认 真 配 置 系 统 。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    OkSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    OkSave->setObjectName(QStringLiteral("OkSave"));
    CancelExit = new QPushButton(QStringLiteral("取消(&C)"), this);
    CancelExit->setObjectName(QStringLiteral("CancelExit"));
    Command2 = new QPushButton(QStringLiteral("短信选择"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command2);
    buttons->addStretch();
    buttons->addWidget(OkSave);
    buttons->addWidget(CancelExit);
    auto *all = new QVBoxLayout(this);
    all->addWidget(Label1);
    all->addWidget(Frame1);
    all->addLayout(info);
    all->addWidget(Frame3);
    all->addLayout(buttons);
    setMinimumWidth(420);

    // Tab follows the box indices, the same order that Up and Down use in eventFilter.
    setTabOrder(CC[0], CC[1]);
    setTabOrder(CC[1], CC[2]);
    setTabOrder(CC[2], CC[3]);
    setTabOrder(CC[3], CC[4]);
    setTabOrder(CC[4], CC[5]);
    setTabOrder(CC[5], Command1);
    setTabOrder(Command1, OkSave);
    setTabOrder(OkSave, CancelExit);
    setTabOrder(CancelExit, Command2);

    connect(OkSave, &QPushButton::clicked, this, &ConfigForm::OkSave_Click);
    connect(CancelExit, &QPushButton::clicked, this, &QWidget::close);
    connect(Command1, &QPushButton::clicked, this, &ConfigForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &ConfigForm::Command2_Click);

    load();
}

ConfigForm::~ConfigForm()
{
    formUnloaded(this);
}

void ConfigForm::load()
{
    RestorePosition(this, kSection);
    // Set before anything can fail, so m_read is defined on every way out of load.
    m_read = CompanyRowAsRead(RowSet());
    // Without the database file the boxes and the save and picture buttons are disabled; cancel
    // and the mailbox button stay usable.
    if (!QFileInfo(g_DbPath).isFile()) {
        MsgBox(QStringLiteral("配置文件数据库没有找到，请与程序员联系！"), 16, QStringLiteral("配置出错"));
        for (QLineEdit *box : CC)
            box->setEnabled(false);
        OkSave->setEnabled(false);
        Command1->setEnabled(false);
        return;
    }
    readConfig(true);
}

void ConfigForm::readConfig(bool atLoad)
{
    m_read = CompanyRowAsRead(RowSet()); // none, until the table is read
    for (QLineEdit *box : CC)
        box->clear();
    try {
        Database db(g_DbPath, g_DbConnect);
        const RowSet config = db.openTable(QStringLiteral("Config"));
        // After a refused save an empty table is simply the row that went; at the load it is a fault.
        if (config.isEmpty() && atLoad)
            throw DbError(DbError::Statement, QStringLiteral("Config 表没有记录"));
        // Only row 0 is shown; with several rows, CompanyRowAsRead below still records none read.
        if (!config.isEmpty()) {
            QStringList values;
            for (int pos = 0; pos < 6; ++pos)
                values << config.text(0, pos);
            for (int i = 0; i < 6; ++i)
                CC[i]->setText(values[kFieldOfBox[i]]);
        }
        m_read = CompanyRowAsRead(config);
    } catch (const DbError &e) {
        if (!ShowDatabaseTrouble(e))
            MsgBox(QStringLiteral("数据出错,请与设计者联系!"), 16, QStringLiteral("警告!"));
    }
    // Taken after the try, so after a failed read the saved picture path and the loaded texts are
    // the cleared, empty boxes.
    m_SavedPicturePath = CC[5]->text();
    for (int i = 0; i < 6; ++i)
        m_loadedTexts[i] = CC[i]->text();
}

bool ConfigForm::hasUnsavedEdits() const
{
    for (int i = 0; i < 6; ++i)
        if (CC[i]->text() != m_loadedTexts[i])
            return true;
    return false;
}

void ConfigForm::Form_Unload()
{
    SavePosition(this, kSection);
}

void ConfigForm::OkSave_Click()
{
    // Each box is checked as it is left, but the save can be reached without leaving the last one.
    QStringList texts;
    for (QLineEdit *box : CC)
        texts << box->text();
    // A non-negative answer is the box to refocus; the save stops there.
    if (const int bad = RefuseUnstorableAt(texts); bad >= 0) {
        CC[bad]->setFocus();
        return;
    }
    // The default name replaces the blank in the box itself, so it is what gets saved and shown in
    // panel 6.
    if (Trim(CC[0]->text()).isEmpty()) {
        CC[0]->setText(QStringLiteral("Fernwick软件开发工作室"));
        MsgBox(QStringLiteral("没有配置公司名称,系统将以缺省的公司名称!"), 32, QStringLiteral("没有填写公司名称"));
    }
    bool pathPutBack = false;
    // A blank path only warns. A path naming no file is replaced by the path last read, and
    // pathPutBack tells pictureFailure that the failing picture is that old one.
    if (DesktopPictureFile(CC[5]->text()).isEmpty()) {
        MsgBox(QStringLiteral("没有配置桌面图片文件,桌面将不显示图片!"), 32, QStringLiteral("没有图片"));
    } else if (!QFileInfo(DesktopPictureFile(CC[5]->text())).isFile()) {
        MsgBox(QStringLiteral("配置的图片文件不存在,系统将以缺省的图片放置!"), 48, QStringLiteral("文件没有找到"));
        CC[5]->setText(m_SavedPicturePath);
        pathPutBack = true;
    }

    SetMousePointer(this, 11);
    // A row changed since the load is found before the main window's picture is touched, so a refused
    // save leaves the screen as it was; the write tests again under its lock.
    try {
        if (const RowState state = CompanyRowState(m_read); state != RowState::AsRead) {
            rowChanged(state);
            return;
        }
    } catch (const DbError &e) {
        saveFailed(e);
        return;
    }

    frmMain *main = frmMain::instance();
    // A path of blanks is no path: it was announced as such above and clears the picture.
    const QString picture = CC[5]->text();
    // After a put-back this is the old path; a picture that cannot be set ends the save before
    // anything is written.
    if (!DesktopPictureFile(picture).isEmpty()) {
        if (!main->setDesktopPicture(picture)) {
            pictureFailure(pathPutBack);
            return;
        }
    } else {
        main->setDesktopPicture(QString());
    }

    RowState state;
    try {
        CompanyInfo info;
        for (int i = 0; i < 6; ++i)
            info[kFieldOfBox[i]] = CC[i]->text();
        state = SaveCompanyInfo(info, m_read);
    } catch (const DbError &e) {
        // The old row stays; so does the picture it names.
        main->setDesktopPicture(m_SavedPicturePath);
        saveFailed(e);
        return;
    }
    if (state != RowState::AsRead) {
        // Changed in the moment between the test above and the write.
        main->setDesktopPicture(m_SavedPicturePath);
        rowChanged(state);
        return;
    }

    // Only a committed save reaches this line; panel 6 then names the company just stored.
    main->setPanelText(6, QStringLiteral("制作单位：") + CC[0]->text());
    main->setPanelToolTip(6, QStringLiteral("欢迎使用本软件"));
    SetMousePointer(this, 0);
    close();
}

void ConfigForm::saveFailed(const DbError &e)
{
    SetMousePointer(this, 0);
    // The general message with the error text appears only when ShowDatabaseTrouble answers false.
    if (!ShowDatabaseTrouble(e))
        MsgBox(QStringLiteral("公司信息没有保存：") + e.message(), 16, QStringLiteral("警告!"));
}

// Nothing was written: the boxes show the row as it stands now, in place of what was typed, and the next
// save is tested against that row.
void ConfigForm::rowChanged(RowState state)
{
    SetMousePointer(this, 0);
    // With atLoad false an empty table is no error: it is the row that went, and the boxes stay
    // empty.
    readConfig(false);
    MsgBox(RecordChangedText(state), 48, QStringLiteral("提示："));
}

void ConfigForm::pictureFailure(bool pathWasPutBack)
{
    MsgBox(QStringLiteral("无效的图片文件,支持 BMP、WMF、ICO、JPG、GIF、") + QStringLiteral("\n\r\r") +
               QStringLiteral("EMF、RLE 文件类型!系统不能安装 ") + CC[5]->text() + QStringLiteral(" 图片！"),
           32, QStringLiteral("图片错误"));
    frmMain *main = frmMain::instance();
    // After a put-back the failing picture was the saved one, so the picture is cleared instead of
    // tried again.
    if (pathWasPutBack)
        main->setDesktopPicture(QString());
    else
        main->setDesktopPicture(m_SavedPicturePath); // clears the picture when that one fails too
    CC[5]->setFocus();
    // Selects from the start as many characters as the trimmed path holds, ready to be typed over.
    CC[5]->setSelection(0, int(Trim(CC[5]->text()).size()));
    SetMousePointer(this, 0);
}

void ConfigForm::Command1_Click()
{
    SetMousePointer(this, 11);
    // exec returns only when the chooser closes, so the pointer set above lasts until then.
    SelectFile::instance()->exec();
    SetMousePointer(this, 0);
}

void ConfigForm::Command2_Click()
{
    frmemail::Open();
}

int ConfigForm::boxIndex(QObject *o) const
{
    // -1 marks any watched object other than the six boxes; eventFilter passes those to
    // FormDialog.
    for (int i = 0; i < 6; ++i)
        if (CC[i] == o)
            return i;
    return -1;
}

bool ConfigForm::eventFilter(QObject *watched, QEvent *event)
{
    const int i = boxIndex(watched);
    if (i < 0)
        return FormDialog::eventFilter(watched, event);
    QLineEdit *box = CC[i];
    switch (event->type()) {
    case QEvent::FocusIn:
        SetBoxColours(box, 0xFF0000, 0xFFFFFF);
        SelectWhenFocused(box, false);
        break;
    case QEvent::FocusOut:
        SetBoxColours(box, 0xFFFFFF, 0x000000);
        // A refused text keeps the focus only when the focus moved inside this window, so
        // switching to another window is not blocked.
        if (FocusMovedWithinWindow(static_cast<QFocusEvent *>(event), box) && RefuseSpecialChar(box->text()))
            box->setFocus();
        break;
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Up stops at box 0 and Down at box 5 without wrapping; both go by box index and consume
        // the key.
        if (ke->key() == Qt::Key_Up && i >= 1) {
            CC[i - 1]->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (ke->key() == Qt::Key_Down && i < 5) {
            CC[i + 1]->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // Return and Enter move on in tab order instead of acting at once.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return FormDialog::eventFilter(watched, event);
}

} // namespace tv
