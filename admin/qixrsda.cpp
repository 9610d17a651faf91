#include "admin/qixrsda.h"

#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/VbCompat.h"
#include "app/frmMain.h"
#include "data/Backup.h"
#include "data/Settings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv {

QString RestoreFileFilter()
{
    // The caption as the dialog shows it, then the pattern it filters by.
    return QStringLiteral("所有文件(*.zqbd)") + QStringLiteral(" (*.zqdb)");
}

namespace {

// "用户 owner（组 group）" of a file, each by number where the system has no name for it.
QString OwnerText(const QString &file)
{
    const QFileInfo info(file);
    const auto named = [](const QString &name, uint id) {
        return name.isEmpty() ? QString::number(id) : name;
    };
    return QStringLiteral("用户 %1（组 %2）")
        .arg(named(info.owner(), info.ownerId()), named(info.group(), info.groupId()));
}

} // namespace

qixrsda::qixrsda()
{
    setObjectName(QStringLiteral("qixrsda"));
    setWindowTitle(QStringLiteral("恢复备份"));

    Label1 = new QLabel(QStringLiteral("选择要恢复的数据："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(300);
    Command3 = new QPushButton(QStringLiteral("..."), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setFixedWidth(Command3->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setEnabled(false);
    Command2 = new QPushButton(QStringLiteral("取消"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    auto *all = new QVBoxLayout(this);
    all->addWidget(Label1);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(Text1);
    pathRow->addWidget(Command3);
    all->addLayout(pathRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    all->addLayout(buttons);

    connect(Text1, &QLineEdit::textChanged, this, &qixrsda::Text1_Change);
    connect(Command3, &QPushButton::clicked, this, &qixrsda::Command3_Click);
    connect(Command1, &QPushButton::clicked, this, &qixrsda::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &qixrsda::Command2_Click);

    SetStatusText(QStringLiteral("恢复数据"));
}

qixrsda::~qixrsda()
{
    formUnloaded(this);
}

void qixrsda::Text1_Change()
{
    // Only ever enables: a path once long enough stays confirmable.
    if (Text1->text().size() > 5)
        Command1->setEnabled(true);
}

void qixrsda::Command3_Click()
{
    const QString preset = GetSetting(ExeAppName(), QStringLiteral("Config"), QStringLiteral("Add"));
    const QString file = ChooseOpenFile(this, QStringLiteral("请选择文件"), preset, RestoreFileFilter());
    if (file.isEmpty()) {
        if (!Trim(Text1->text()).isEmpty())
            Text1->setFocus();
        return;
    }
    Text1->setText(file);
    SaveSetting(ExeAppName(), QStringLiteral("Config"), QStringLiteral("Add"), file);
    Command1->setFocus();
}

void qixrsda::Command1_Click()
{
    const QString source = Text1->text();
    QPointer<qixrsda> self(this);
    try {
        // The windows that hold rows of the file close before it is replaced under them.
        RestoreDatabase(source, g_DbPath, g_DbConnect,
                        [] { return frmMain::instance()->closeDatabaseWindows(QStringLiteral("恢复备份")); });
    } catch (const BackupError &e) {
        if (!self)
            return;
        // In every case the live database is as it was and the window stays.
        switch (e.kind()) {
        case BackupError::SourceMissing:
            MsgBox(QStringLiteral("找不到要恢复的文件：") + source, 48, QStringLiteral("提示："));
            break;
        case BackupError::NotDatabase:
            MsgBox(QStringLiteral("所选文件不是本系统的数据库，没有恢复：") + source, 48,
                   QStringLiteral("提示："));
            break;
        case BackupError::SameFile:
            MsgBox(QStringLiteral("所选文件就是当前使用的数据库，不能用它恢复。"), 48,
                   QStringLiteral("提示："));
            break;
        case BackupError::Busy:
            ShowDbBusy();
            break;
        case BackupError::CopyFailed:
            MsgBox(QStringLiteral("恢复失败，当前数据库没有改变。") + QStringLiteral("\r\n") + e.detail(), 16,
                   QStringLiteral("错误"));
            break;
        case BackupError::OwnerNotKept:
            MsgBox(QStringLiteral("恢复失败，当前数据库没有改变。") + QStringLiteral("\r\n") +
                       QStringLiteral("数据库文件 %1 属于%2。本用户不能让恢复出的文件仍归该用户所有，"
                                      "也不能直接改写这个文件；这样恢复后其他操作员将不能再写入数据库。"
                                      "请由该文件的所有者或系统管理员恢复。")
                           .arg(e.file(), OwnerText(e.file())),
                   16, QStringLiteral("错误"));
            break;
        case BackupError::WrittenInPart:
            MsgBox(QStringLiteral("恢复没有完成，数据库文件只写入了一部分，现在不能使用：") + e.file() +
                       QStringLiteral("\r\n") + e.detail() + QStringLiteral("\r\n") +
                       QStringLiteral("所选的备份文件没有改变，可以用它再恢复一次。"),
                   16, QStringLiteral("错误"));
            break;
        case BackupError::Declined:
            break; // the operator kept the windows open, or one could not close: it has said why
        }
        return;
    }
    frmMain::instance()->readDatabaseAfresh();
    if (!self)
        return;
    SetStatusText(kIdleText);
    close();
}

void qixrsda::Command2_Click()
{
    SetStatusText(kIdleText);
    close();
}

} // namespace tv
