/*
 * Builds the main window: an MDI work area whose active child may put its own menus in the menu
 * bar, three main menus, a thirteen-slot toolbar and an eight-panel status bar with a clock. Menu
 * items are kept by object name in m_items and toolbar actions by 1-based slot in m_buttons, so
 * rights, other windows and the status writer reach them by name or number. Geometry is stored in
 * the settings in twips and written back unchanged when the window was not moved or resized. While
 * g_Idle is false, exit is deferred through g_ExitPending and m_BatchStop for UnloadIfExitPending
 * to carry out, and closeDatabaseWindows refuses outright.
 */
#include "app/frmMain.h"

#include "admin/CompanyInfo.h"
#include "admin/ConfigForm.h"
#include "admin/NetData.h"
#include "admin/frmOperator.h"
#include "admin/qixda.h"
#include "admin/qixrsda.h"
#include "app/Fitting.h"
#include "app/FormHelpers.h"
#include "app/Globals.h"
#include "app/Rights.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/VbCompat.h"
#include "app/frmAbout.h"
#include "app/frmTip.h"
#include "journal/Securities.h"
#include "journal/frmCatalog.h"
#include "journal/frmManager.h"
#include "journal/modqix.h"
#include "quotes/frmmin.h"
#include "quotes/frmnow.h"
#include "quotes/FrmProxy.h"
#include "quotes/frmup.h"
#include "reports/Frmbook.h"
#include "reports/frmSearchForm.h"
#include "data/Database.h"
#include "data/Settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace tv {

namespace {
// The settings section that holds the four geometry keys below.
const QString kSettings = QStringLiteral("Settings");

// A status panel that shows as much of its text as its width allows, cut with "…" where it must be.
class PanelLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's own painting so that a panel narrower than its text shows the text cut
    // with an ellipsis rather than clipped; only the frame and the single elided line are drawn.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        drawFrame(&p);
        const QRect r = contentsRect();
        p.setPen(palette().color(foregroundRole()));
        // The elided text is measured against the contents rect, inside the frame, so the ellipsis
        // never falls under the frame.
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

// The eight panels side by side in their order, never over each other: where the bar is too narrow for
// all their texts, the less important give way wholly, one after another (PanelWidths), so that what
// shows reads whole; the status line is cut only when it stands alone.
class StatusPanels : public QWidget
{
public:
    using QWidget::QWidget;
    // Pixels between neighbouring panels, used both in the size hint and in the layout, so the two
    // agree.
    static constexpr int kGap = 6;

    // The list's order is the panels' left-to-right order, and it is also the index space that
    // yieldOrder in layOut uses.
    void setPanels(const QList<QLabel *> &panels)
    {
        m_panels = panels;
        layOut();
    }

    // The width that shows every panel whole: the sum of their preferred widths plus one gap
    // between each pair; the height is the tallest panel's.
    QSize sizeHint() const override
    {
        int w = kGap * int(m_panels.size() - 1);
        int h = 0;
        for (const QLabel *l : m_panels) {
            w += l->sizeHint().width();
            h = std::max(h, l->sizeHint().height());
        }
        return {w, h};
    }
    // A minimum width of 0 lets the status bar shrink below the full hint; panels then give way in
    // layOut instead of the window refusing to narrow.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    // A label's setText changes its size hint, and Qt posts LayoutRequest to the parent, so a new
    // status text re-runs layOut at once.
    bool event(QEvent *event) override
    {
        // A panel's new text asks for a new layout.
        if (event->type() == QEvent::LayoutRequest)
            layOut();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *) override { layOut(); }

private:
    // Asks PanelWidths for one width per panel, 0 meaning hidden, then places the shown panels
    // left to right with kGap between them at the full bar height.
    void layOut()
    {
        QList<int> need;
        for (const QLabel *l : m_panels)
            need << l->sizeHint().width();
        // Least important first: the credit, the maker, the company, the clock, the date, the status
        // line's label, the operator; the status line itself last.
        static const QList<int> yieldOrder = {4, 5, 6, 3, 2, 0, 7};
        // Index 1 (panel 2, the one setPanelText(2, …) and the status writer fill) is the only
        // index missing from yieldOrder, and it is the 1 passed here.
        const QList<int> widths = PanelWidths(need, 1, yieldOrder, kGap, width());
        int x = 0;
        for (int i = 0; i < m_panels.size(); ++i) {
            const bool shown = widths[i] > 0;
            // Visibility is touched only when it changes, so a repeat layout with the same widths
            // does not hide and show panels again.
            if (m_panels[i]->isVisibleTo(this) != shown)
                m_panels[i]->setVisible(shown);
            if (!shown)
                continue;
            m_panels[i]->setGeometry(x, 0, widths[i], height());
            // Hidden panels take no gap, so the shown ones close up with no holes between them.
            x += widths[i] + kGap;
        }
    }

    QList<QLabel *> m_panels;
};
// The stored geometry in twips, in the order left, top, width, height; kGeometryDefaults holds the
// values used when a key is missing, in the same order.
const QStringList kGeometryKeys = {QStringLiteral("MainLeft"), QStringLiteral("MainTop"), QStringLiteral("MainWidth"),
                                   QStringLiteral("MainHeight")};
const QList<double> kGeometryDefaults = {1000, 1000, 6500, 6500};
} // namespace

// The order of steps matters: the menus, toolbar and status bar must exist before the panel texts,
// rights and the data-path caption are set below.
frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    // 1. caption, 2. flags
    showCaption(false);
    // A fresh main window starts with no exit waiting and no browser wake-up asked for.
    g_ExitPending = false;
    g_WakeBrowser = false;

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdi);
    // With tracking on, the viewport gets MouseMove without a pressed button, which eventFilter
    // uses to reset the status line when the pointer moves over the empty work area.
    m_mdi->viewport()->setMouseTracking(true);
    m_mdi->viewport()->installEventFilter(this);
    // Each change of the active child swaps the menu bar between that child's menus and the main
    // ones.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] { applyMenus(); });

    buildMenus();
    buildToolbar();
    buildStatusBar();

    // 3. geometry, 4. status panels
    SetMousePointer(this, 11);
    loadGeometry();
    // Panel 3 is the date panel; the clock ticking in panel 4 shows only the time.
    setPanelText(3, QStringLiteral("日期:") + QLocale(QLocale::Chinese, QLocale::China).toString(Today(), QLocale::LongFormat));
    setPanelText(7, QStringLiteral("使用者：") + g_CompanyInfo[0]);
    setPanelToolTip(7, QStringLiteral("欢迎使用本软件"));
    setPanelText(8, QStringLiteral("用户:") + g_CurUser);
    SetMousePointer(this, 0);

    // From here on a failing step is passed over.
    setDesktopPicture(g_CompanyInfo[5]);
    setPanelText(2, QStringLiteral("准备就绪..."));
    m_FirstActivated = false;
    insertIndexRow();
    applyRights();
    // MnuDataPathDisplay is added by buildMenus with no handler, so it serves only to show the
    // database path as a menu caption.
    m_items.value(QStringLiteral("MnuDataPathDisplay"))->setText(QStringLiteral("当前数据库路径：") + g_DbPath);
    LoadProxySettings();
    ApplyProxySettings(Inet1);
}

// The disconnects come before the body ends because the QMdiArea and its children are destroyed
// afterwards, when a destroyed handler would call applyMenus on a partly destroyed window.
frmMain::~frmMain()
{
    // The child windows go with the MDI area after this body; their destroyed signals must not
    // reach the menu bookkeeping of a main window that is already half taken down.
    for (QWidget *child : m_childMenus.keys())
        disconnect(child, nullptr, this, nullptr);
    m_childMenus.clear();
    disconnect(m_mdi, nullptr, this, nullptr);
    formUnloaded(this);
}

// Adds an action to a menu and files it under its object name in m_items, which applyRights,
// menuItem and the data-path caption use; a name added twice keeps only the last action.
QAction *frmMain::addItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    // A child window's menus take the menu bar's place while it is active; the main menus' keys go on
    // working, because their items belong to the main window as well as to their menus.
    addAction(a);
    // Every item goes into m_items by name, so a disabled-right list naming it can switch it off.
    m_items.insert(name, a);
    return a;
}

void frmMain::buildMenus()
{
    // The three top-level menus are also kept by name, as their menu actions, so rights can
    // disable a whole menu.
    MnuGuestManager = menuBar()->addMenu(QStringLiteral("证券分析^&M)"));
    MnuGuestManager->setObjectName(QStringLiteral("MnuGuestManager"));
    m_items.insert(MnuGuestManager->objectName(), MnuGuestManager->menuAction());
    connect(MnuGuestManager, &QMenu::aboutToShow, this,
            [] { SetStatusText(QStringLiteral("证券添加、删除、修改、查询")); });
    MnuGuestManager->addSeparator();
    connect(addItem(MnuGuestManager, QStringLiteral("MnuSearchGuest"), QStringLiteral("证券买卖[&T]"), Qt::Key_F5),
            &QAction::triggered, this, &frmMain::MnuSearchGuest_Click);
    connect(addItem(MnuGuestManager, QStringLiteral("seleup"), QStringLiteral("行情服务器选择[&S]")),
            &QAction::triggered, this, &frmMain::seleup_Click);
    connect(addItem(MnuGuestManager, QStringLiteral("Proxy"), QStringLiteral("代理服务器选择")),
            &QAction::triggered, this, &frmMain::Proxy_Click);
    MnuGuestManager->addSeparator();
    connect(addItem(MnuGuestManager, QStringLiteral("MnuExi"), QStringLiteral("退出系统 [&E]"), Qt::Key_F9),
            &QAction::triggered, this, &frmMain::MnuExi_Click);

    MnuSystem = menuBar()->addMenu(QStringLiteral("系统配置^&C)"));
    MnuSystem->setObjectName(QStringLiteral("MnuSystem"));
    m_items.insert(MnuSystem->objectName(), MnuSystem->menuAction());
    connect(addItem(MnuSystem, QStringLiteral("MnuCompany"), QStringLiteral("配置公司信息[&C]"), Qt::Key_F2),
            &QAction::triggered, this, &frmMain::MnuCompany_Click);
    MnuSystem->addSeparator();
    connect(addItem(MnuSystem, QStringLiteral("MnuEmploy"), QStringLiteral("配置操作员工[&E]")), &QAction::triggered,
            this, &frmMain::MnuEmploy_Click);
    MnuSystem->addSeparator();
    connect(addItem(MnuSystem, QStringLiteral("MnuGuestType"), QStringLiteral("配置证券类型[&T]"), Qt::Key_F3),
            &QAction::triggered, this, [this] {
                SetStatusText(QStringLiteral("证券类型有：买入、卖出等"));
                SetMousePointer(this, 11);
                // frmCatalog's exec runs a modal loop in which the main window may be destroyed;
                // the guard keeps the busy pointer from being reset on a deleted window.
                QPointer<frmMain> self(this);
                frmCatalog::instance()->exec();
                if (self)
                    SetMousePointer(this, 0);
            });
    MnuSystem->addSeparator();
    connect(addItem(MnuSystem, QStringLiteral("MnuNetData"), QStringLiteral("配置网络数据[&N]"), Qt::Key_F8),
            &QAction::triggered, this, &frmMain::MnuNetData_Click);
    MnuSystem->addSeparator();
    connect(addItem(MnuSystem, QStringLiteral("qixdata"), QStringLiteral("数据库备份"), Qt::Key_F6),
            &QAction::triggered, this, [] {
                SetStatusText(QStringLiteral("备份数据"));
                qixda::instance()->show();
            });
    MnuSystem->addSeparator();
    connect(addItem(MnuSystem, QStringLiteral("qixrs"), QStringLiteral("恢复备份及其数据导入"), Qt::Key_F7),
            &QAction::triggered, this, [] {
                SetStatusText(QStringLiteral("恢复数据"));
                qixrsda::instance()->show();
            });
    MnuSystem->addSeparator();
    addItem(MnuSystem, QStringLiteral("MnuDataPathDisplay"), QStringLiteral("当前数据库路径："));

    MnuHelp = menuBar()->addMenu(QStringLiteral("帮助中心^&H)"));
    MnuHelp->setObjectName(QStringLiteral("MnuHelp"));
    m_items.insert(MnuHelp->objectName(), MnuHelp->menuAction());
    connect(MnuHelp, &QMenu::aboutToShow, this, [] { SetStatusText(QStringLiteral("配置桌片图片、操作员、关于信息")); });
    connect(addItem(MnuHelp, QStringLiteral("MnuTip"), QStringLiteral("&D 每日一贴"), Qt::Key_F1), &QAction::triggered,
            this, &frmMain::MnuTip_Click);
    MnuHelp->addSeparator();
    connect(addItem(MnuHelp, QStringLiteral("MnuVkr"), QStringLiteral("&A 关于系统")), &QAction::triggered, this,
            &frmMain::MnuVkr_Click);
}

void frmMain::buildToolbar()
{
    // A slot with a null key is a separator; slots keep their place so the 1-based numbers match
    // toolbarButton(int) and kManagerButtons.
    struct Button
    {
        const char *key;
        const char *caption;
        const char *tip;
    };
    static const Button buttons[13] = {
        {"Manager", "证券交易", "打开证券分析"},
        {nullptr, nullptr, nullptr},
        {"Content", "添加个股", "添加个股"},
        {nullptr, nullptr, nullptr},
        {"Add", "添加记录", "添加证券买卖记录"},
        {"Modify", "修改记录", "修改股票买卖记录"},
        {"Delete", "删除记录", "删除证券买卖记录"},
        {nullptr, nullptr, nullptr},
        {"Search", "查询记录", "搜索证券买卖记录"},
        {"down", "价格更新", "更新当前价格，准确反应浮动盈亏"},
        {"frmbook", "记事薄", "查看，添加记事"},
        {nullptr, nullptr, nullptr},
        {"Exit", "退出系统", "退出系统"},
    };
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (int i = 0; i < 13; ++i) {
        QAction *a;
        if (!buttons[i].key) {
            a = Toolbar1->addSeparator();
        } else {
            a = Toolbar1->addAction(QString::fromUtf8(buttons[i].caption));
            a->setObjectName(QString::fromUtf8(buttons[i].key));
            a->setToolTip(QString::fromUtf8(buttons[i].tip));
            // The click is dispatched by the action's object name, the same key that
            // Toolbar1_ButtonClick(QString) tests.
            connect(a, &QAction::triggered, this, [this, a] { Toolbar1_ButtonClick(a); });
        }
        // Separators get a slot number too, so slot i+1 always names the same toolbar position
        // whatever its kind.
        a->setData(i + 1);
        m_buttons << a;
    }
    // As the manager window leaves them when it closes: they act on it, and it enables them itself.
    for (int b : kManagerButtons)
        m_buttons[b - 1]->setEnabled(false);
}

// Eight labels in a StatusPanels row: index 0 is the status line's label, 1 the status line
// itself, 2 the date, 3 the clock, 4 to 6 the fixed credit texts and 7 the user.
void frmMain::buildStatusBar()
{
    const QStringList initial = {QStringLiteral("提示："), QString(), QString(), QString(),
                                 QStringLiteral("Tallyvane 证券投资记账"),
                                 QStringLiteral("制作单位：Fernwick软件开发工作室"), QStringLiteral("欢迎使用"), QString()};
    const QStringList tips = {QString(),
                              QStringLiteral("工具栏的提示信息"),
                              QStringLiteral("当前的日期"),
                              QStringLiteral("当前的时间"),
                              QStringLiteral("Tallyvane 证券投资记账"),
                              QStringLiteral("软件制作单位"),
                              QStringLiteral("欢迎使用"),
                              QStringLiteral("用户：")};
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    auto *panels = new StatusPanels(bar);
    for (int i = 0; i < 8; ++i) {
        auto *label = new PanelLabel(initial[i], panels);
        label->setObjectName(QStringLiteral("StatusBar_Panel_%1").arg(i + 1));
        label->setToolTip(tips[i]);
        m_panels << label;
    }
    panels->setPanels(m_panels);
    // The stretch factor 1 gives the panel row all the bar's spare width for layOut to share out.
    bar->addWidget(panels, 1);
    m_clock = new QTimer(this);
    auto tick = [this] { m_panels[3]->setText(Now().time().toString(QStringLiteral("HH:mm:ss"))); };
    connect(m_clock, &QTimer::timeout, this, tick);
    // The clock is drawn once at once, so panel 4 is not empty for the first second before the
    // timer fires.
    tick();
    m_clock->start(1000);
}

// Panels are numbered from 1; QList::value returns null out of range, so panel 0 or 9 reads as an
// empty text and the setters do nothing.
QString frmMain::panelText(int panel) const { return m_panels.value(panel - 1) ? m_panels[panel - 1]->text() : QString(); }

void frmMain::setPanelText(int panel, const QString &text)
{
    if (QLabel *l = m_panels.value(panel - 1))
        l->setText(text);
}

QString frmMain::panelToolTip(int panel) const
{
    return m_panels.value(panel - 1) ? m_panels[panel - 1]->toolTip() : QString();
}

void frmMain::setPanelToolTip(int panel, const QString &tip)
{
    if (QLabel *l = m_panels.value(panel - 1))
        l->setToolTip(tip);
}

// Slot numbers from 1 to 13, separators included; out of range gives null.
QAction *frmMain::toolbarButton(int index) const { return m_buttons.value(index - 1); }

// The first action whose object name equals key, or null when none does.
QAction *frmMain::toolbarButton(const QString &key) const
{
    for (QAction *a : m_buttons)
        if (a->objectName() == key)
            return a;
    return nullptr;
}

QAction *frmMain::menuItem(const QString &name) const { return m_items.value(name); }

// Loads the picture named by path as the work area's background, or falls back to the palette's
// dark brush when there is no file or it does not read; returns whether a picture was set.
bool frmMain::setDesktopPicture(const QString &path)
{
    const QString file = DesktopPictureFile(path);
    QImageReader reader(file);
    // An empty file name is not read at all, so no reader error is raised for a missing picture
    // setting.
    const QImage image = file.isEmpty() ? QImage() : reader.read();
    m_hasPicture = !image.isNull();
    m_mdi->setBackground(m_hasPicture ? QBrush(QPixmap::fromImage(image)) : palette().brush(QPalette::Dark));
    return m_hasPicture;
}

// Each stored value is read with Val, so a text that does not start with a number gives 0 rather
// than the default.
QList<double> frmMain::geometryTwips() const
{
    QList<double> out;
    for (int i = 0; i < 4; ++i)
        out << Val(GetSetting(ExeAppName(), kSettings, kGeometryKeys[i], NumText(kGeometryDefaults[i])));
    return out;
}

// Keeps both the stored twips and the pixel rectangle they gave, so saveGeometry can tell whether
// the window was moved or resized since.
void frmMain::loadGeometry()
{
    m_loadedTwips = geometryTwips();
    m_loadedRect = QRect(TwipsToPx(m_loadedTwips[0]), TwipsToPx(m_loadedTwips[1]), TwipsToPx(m_loadedTwips[2]),
                         TwipsToPx(m_loadedTwips[3]));
    move(m_loadedRect.topLeft());
    resize(m_loadedRect.size());
    // Fitted to a smaller screen and not moved since, the window keeps the stored geometry.
    FitWhenShown(this, [this] { m_loadedRect = QRect(pos(), size()); });
}

// Writes the four geometry values back; when the window is where it was loaded, the stored twips
// are written unchanged, because converting whole pixels back to twips could shift them on every
// run.
void frmMain::saveGeometry()
{
    const QRect now(pos(), size());
    QList<double> twips;
    if (now == m_loadedRect) {
        twips = m_loadedTwips; // unmoved: the stored twips stay exact
    } else {
        twips = {PxToTwips(now.x()), PxToTwips(now.y()), PxToTwips(now.width()), PxToTwips(now.height())};
    }
    for (int i = 0; i < 4; ++i)
        SaveSetting(ExeAppName(), kSettings, kGeometryKeys[i], NumText(twips[i]));
}

// Closes every window that uses the database before an action named by what; returns false if a
// price fetch is running, the user declines, or any of those windows is still open after being
// asked to close.
bool frmMain::closeDatabaseWindows(const QString &what)
{
    if (!g_Idle) {
        MsgBox(QStringLiteral("正在从网上更新价格，") + what + QStringLiteral("要等更新结束以后才能进行。"), 48,
               QStringLiteral("提示："));
        return false;
    }
    // The watch window and its ticker first: closing the watch brings the main window and the query
    // window's figures back before those close too.
    const QList<QWidget *> windows = {frmmin::existing(),      frmnow::existing(),    modqix::existing(),
                                      frmManager::existing(),  frmSearchForm::existing(), Frmbook::existing(),
                                      ConfigForm::existing(),  frmOperator::existing()};
    // Only typed or unsaved work asks for confirmation; with none, the windows are closed without
    // a question.
    const bool typedWork = (frmManager::existing() && frmManager::existing()->hasTypedWork()) || modqix::isLoaded() ||
                           (Frmbook::existing() && Frmbook::existing()->hasUnsavedEdits()) ||
                           (ConfigForm::existing() && ConfigForm::existing()->hasUnsavedEdits()) ||
                           (frmOperator::existing() && frmOperator::existing()->hasUnsavedEdits());
    if (typedWork && MsgBox(what + QStringLiteral("要先关闭使用数据库的窗口，没有保存的输入将会丢失。") +
                                QStringLiteral("\r\n\r\n") + QStringLiteral("继续吗(Y/N)？    "),
                            36, QStringLiteral("请确认...")) != vbYes)
        return false;
    for (QWidget *w : windows) {
        // A QPointer is kept because closing one window can delete another in the list before the
        // loop reaches it.
        QPointer<QWidget> window(w);
        if (window && forms::isLoaded(window))
            window->close();
    }
    // A window may refuse to close, so a second pass checks each one and abandons the action if
    // any is still loaded.
    for (QWidget *w : windows) {
        if (w && forms::isLoaded(w)) {
            MsgBox(QStringLiteral("还有使用数据库的窗口没有关闭，") + what + QStringLiteral("没有进行。"), 48,
                   QStringLiteral("提示："));
            return false;
        }
    }
    return true;
}

// Re-reads the company fields from the Config table's first row and refreshes the panel, picture
// and path caption that show them.
void frmMain::readDatabaseAfresh()
{
    try {
        Database db(g_DbPath, g_DbConnect);
        const RowSet config = db.openTable(QStringLiteral("Config"));
        // The fields are cleared only after the table opens: an empty table leaves all six empty,
        // while a failing open keeps the old values.
        g_CompanyInfo = {};
        for (int i = 0; i < 6 && !config.isEmpty(); ++i)
            g_CompanyInfo[i] = config.text(0, i);
        g_CompanyName = g_CompanyInfo[0];
    } catch (const DbError &e) {
        ShowDatabaseTrouble(e);
    }
    // These refresh even after a database error, from whatever company fields are then held.
    setPanelText(7, QStringLiteral("使用者：") + g_CompanyInfo[0]);
    setDesktopPicture(g_CompanyInfo[5]);
    m_items.value(QStringLiteral("MnuDataPathDisplay"))->setText(QStringLiteral("当前数据库路径：") + g_DbPath);
}

void frmMain::insertIndexRow()
{
    try {
        Database db(g_DbPath, g_DbConnect);
        EnsureIndexRow(db);
    } catch (const DbError &e) {
        // Without a database the index row waits for the next start.
        ShowDatabaseTrouble(e);
    }
}

// Only disables: items not named for the user's right are left as they are, and a name missing
// from m_items is passed over.
void frmMain::applyRights()
{
    for (const QString &name : MainMenuItemsDisabledFor(g_UserRight))
        if (QAction *a = m_items.value(name))
            a->setEnabled(false);
}

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The deferred call runs once the show has been handled, in case no WindowActivate arrives.
    QTimer::singleShot(0, this, [this] { firstActivation(); });
}

bool frmMain::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        firstActivation();
    return QMainWindow::event(event);
}

// Runs at most once, on whichever comes first of the deferred call after showing and the first
// activation while visible; the visibility check keeps an activation before showing from using it
// up.
void frmMain::firstActivation()
{
    if (m_FirstActivated || !isVisible())
        return;
    m_FirstActivated = true;
    // The startup tip shows only when the setting reads as 1; the default is 1, so it shows until
    // the setting holds another number.
    const int show = int(Val(GetSetting(ExeAppName(), QStringLiteral("Options"), QStringLiteral("Show Tips at Startup"),
                                        QStringLiteral("1"))));
    if (show == 1)
        frmTip::instance()->show();
    m_BatchStop = true;
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdi->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            // The status line is set only when it differs, so every mouse move does not set the
            // same text and re-lay out the panels.
            if (panelText(2) != kIdleText)
                SetStatusText(kIdleText);
        } else if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::RightButton) {
                // A right click on the empty work area pops up the system menu and the press is
                // consumed there.
                MnuSystem->popup(me->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::MnuTip_Click()
{
    SetStatusText(QStringLiteral("系统的使用技巧与帮助"));
    SetMousePointer(this, 11);
    if (!frmTip::isLoaded() || !frmTip::existing()->isVisible()) {
        // Opening the tip from the menu turns the startup tip back on.
        SaveSetting(ExeAppName(), QStringLiteral("Options"), QStringLiteral("Show Tips at Startup"), QStringLiteral("1"));
        frmTip::instance()->show();
    } else {
        frmTip::existing()->raise();
        frmTip::existing()->activateWindow();
    }
    SetMousePointer(this, 0);
}

namespace {
// Shown without waiting when hidden, brought to the front when already visible.
template <class W>
void showOrRaise(QWidget *busy)
{
    // Opens a non-modal window W, or raises the existing visible one, under a busy pointer on the
    // given widget.
    SetMousePointer(busy, 11);
    if (W::isLoaded() && W::existing()->isVisible()) {
        W::existing()->raise();
        W::existing()->activateWindow();
    } else {
        W::instance()->show();
    }
    SetMousePointer(busy, 0);
}
} // namespace

void frmMain::MnuCompany_Click()
{
    SetStatusText(QStringLiteral("公司信息配置"));
    showOrRaise<ConfigForm>(this);
}

void frmMain::MnuEmploy_Click()
{
    SetStatusText(QStringLiteral("操作员配置"));
    showOrRaise<frmOperator>(this);
}

void frmMain::seleup_Click()
{
    showOrRaise<frmup>(this);
}

void frmMain::Proxy_Click()
{
    showOrRaise<FrmProxy>(this);
}

// The busy pointer covers only creating the dialog and is reset before exec, which blocks until
// the dialog closes.
void frmMain::MnuNetData_Click()
{
    SetMousePointer(this, 11);
    QPointer<NetData> dialog = NetData::instance();
    SetMousePointer(this, 0);
    dialog->exec();
}

void frmMain::MnuVkr_Click()
{
    SetStatusText(QStringLiteral("关于系统描述"));
    SetMousePointer(this, 11);
    QPointer<frmAbout> about = frmAbout::instance();
    SetMousePointer(this, 0);
    about->exec();
}

namespace {
// The manager window, opened over the whole work area with its own menus when it is not open; the
// toolbar's journal keys act on it.
frmManager *manager()
{
    // Whether it was loaded is taken before instance(), which creates the window when needed, so
    // only a new window is put into the work area.
    const bool wasOpen = frmManager::isLoaded();
    frmManager *m = frmManager::instance();
    if (!wasOpen)
        frmMain::instance()->showChild(m, {m->MnuControl, m->munrep, m->MnuReturnX}, true);
    return m;
}
} // namespace

// Toggles the manager window on the first button's caption: with that caption the manager opens
// and slot 3 is enabled; otherwise slot 3 is disabled and the manager is unloaded.
void frmMain::MnuSearchGuest_Click()
{
    frmSearchForm::unload(); // refused while a fetch runs; the toggle goes on all the same
    Frmbook::unload();
    if (toolbarButton(1)->text() == QStringLiteral("证券交易")) {
        manager();
        toolbarButton(3)->setEnabled(true);
    } else {
        toolbarButton(3)->setEnabled(false);
        frmManager::unload();
    }
}

// Puts child in the work area once; a second call finds its frame and only shows and activates it,
// keeping the menus given the first time.
void frmMain::showChild(QWidget *child, const QList<QMenu *> &menus, bool maximized)
{
    QMdiSubWindow *sub = nullptr;
    for (QMdiSubWindow *s : m_mdi->subWindowList())
        if (s->widget() == child)
            sub = s;
    if (!sub) {
        sub = m_mdi->addSubWindow(child);
        // Closing the frame deletes it, and with it the child.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        m_childMenus.insert(child, menus);
        // The frame goes with the window it holds.
        QPointer<QMdiSubWindow> frame(sub);
        connect(child, &QObject::destroyed, this, [this, child, frame] {
            m_childMenus.remove(child);
            if (frame)
                frame->deleteLater();
            applyMenus();
        });
    }
    child->show();
    if (maximized)
        sub->showMaximized();
    else
        sub->show();
    m_mdi->setActiveSubWindow(sub);
    applyMenus();
}

// Shows the active child's menus when it is visible and has some; otherwise, also when no child is
// active, the three main menus.
void frmMain::applyMenus()
{
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    QWidget *child = active ? active->widget() : nullptr;
    const QList<QMenu *> menus = child && child->isVisible() ? m_childMenus.value(child) : QList<QMenu *>{};
    menuBar()->clear();
    if (menus.isEmpty()) {
        for (QMenu *m : {MnuGuestManager, MnuSystem, MnuHelp})
            menuBar()->addMenu(m);
    } else {
        for (QMenu *m : menus)
            menuBar()->addMenu(m);
    }
}

void frmMain::Toolbar1_ButtonClick(QAction *button)
{
    if (button)
        Toolbar1_ButtonClick(button->objectName());
}

// An unknown key does nothing; every journal key goes through manager(), which opens the manager
// window first if it is closed.
void frmMain::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Manager")) {
        SetStatusText(QStringLiteral("证券个股信息添加、修改、删除"));
        MnuSearchGuest_Click();
    } else if (key == QLatin1String("Content")) {
        SetStatusText(QStringLiteral("证券添加、删除"));
        manager()->MnuAddFile_Click();
    } else if (key == QLatin1String("Add")) {
        manager()->munaddqix_Click();
    } else if (key == QLatin1String("Modify")) {
        manager()->Mnumodqix_Click();
    } else if (key == QLatin1String("Delete")) {
        manager()->Mnudelqix_Click();
    } else if (key == QLatin1String("Search")) {
        manager()->MnuSearchFile_Click();
        Frmbook::unload();
    } else if (key == QLatin1String("down")) {
        UpdateAllPrices(); // wakes the connection itself, as the first step of its fetch
    } else if (key == QLatin1String("frmbook")) {
        SetStatusText(QStringLiteral("记事薄操作"));
        Frmbook::open();
    } else if (key == QLatin1String("Exit")) {
        SetStatusText(QStringLiteral("退出Tallyvane"));
        MnuExi_Click();
    }
}

// While a fetch runs the exit is only marked; UnloadIfExitPending carries it out once the fetch
// has returned.
void frmMain::MnuExi_Click()
{
    SetStatusText(QStringLiteral("关闭系统"));
    if (g_Idle) {
        close();
    } else {
        g_ExitPending = true;
        m_BatchStop = true;
    }
}

// Runs the deferred closes first, then closes the main window only if an exit was asked for and
// the window still exists.
void frmMain::UnloadIfExitPending()
{
    CarryOutDeferredCloses();
    if (g_ExitPending && isLoaded())
        existing()->close();
}

// Closes only when idle and confirmed; on No the pending exit is cleared so that the end of a
// later fetch does not close the window.
void frmMain::closeEvent(QCloseEvent *event)
{
    if (!g_Idle) {
        // A fetch is running: its command closes the window once it has returned.
        g_ExitPending = true;
        m_BatchStop = true;
        event->ignore();
        return;
    }
    if (MsgBox(QStringLiteral("真的退出该系统吗(Y/N)？    "), 36, QStringLiteral("请确认...")) == vbNo) {
        g_ExitPending = false;
        event->ignore();
        return;
    }
    m_BatchStop = true;
    // The other windows go before the geometry is saved and the clock stops, so they close while
    // the main window is still whole.
    forms::unloadAllBut(this);
    // A minimized window's position and size are not written, so the last normal geometry stays
    // stored.
    if (!isMinimized())
        saveGeometry();
    m_clock->stop();
    formUnloaded(this);
    event->accept();
}

// Sends every SetStatusText to panel 2, the status line, of the main window returned by
// instance().
void InstallStatusWriter()
{
    SetStatusWriter([](const QString &text) { frmMain::instance()->setPanelText(2, text); });
}

} // namespace tv
