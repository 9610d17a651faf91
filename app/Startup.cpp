#include "app/Startup.h"

#include "admin/frmLogin.h"
#include "app/Globals.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/frmMain.h"
#include "data/Schema.h"
#include "data/Settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>

#include <utility>

// The resources live in a static library, whose initialiser nothing else would pull in; the macro must
// stand outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(tallyvane);
}

namespace tv {

void UseProgramIcon()
{
    initResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tallyvane.png")));
}

namespace {

class SharedIconStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        // A request with an option may ask for a variant of the icon; those stay the base style's.
        if (option)
            return QProxyStyle::standardIcon(icon, option, widget);
        const Qt::LayoutDirection direction =
            widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
        const std::pair<int, int> key(icon, direction);
        auto found = m_icons.constFind(key);
        if (found == m_icons.constEnd())
            found = m_icons.insert(key, QProxyStyle::standardIcon(icon, nullptr, widget));
        return *found;
    }

private:
    mutable QHash<std::pair<int, int>, QIcon> m_icons;
};

} // namespace

void UseProgramStyle()
{
    if (!dynamic_cast<SharedIconStyle *>(QApplication::style()))
        QApplication::setStyle(new SharedIconStyle(QStyleFactory::create(QApplication::style()->name())));
}

bool Main()
{
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QCoreApplication::setApplicationName(exe);
    SetExeAppName(exe);
    if (!AcquireInstanceLock(exe)) {
        MsgBox(QStringLiteral("程序已经运行"));
        return false;
    }
    g_Idle = true;
    g_QuoteSource = GetSetting(kAppNameShared, QStringLiteral("frmup"), QStringLiteral("Code"));
    if (g_QuoteSource.isEmpty())
        g_QuoteSource = QStringLiteral("star");
    g_DbConnect = ConnectString();
    InstallStatusWriter();
    // The program ends when its last window is gone, not between the login, the splash and the main window.
    QApplication::setQuitOnLastWindowClosed(false);
    frmLogin::instance()->show();
    return true;
}

} // namespace tv
