/*
 * A notebook of dated snapshots (cash, market value, total assets and the index) shown on three
 * pages chosen by a tab bar: the list with its edit and insert areas, a chart of the listed
 * snapshots, and the trades of a single day. qixload lists the snapshots between the two range
 * pickers into m_book, selects the last one, and redraws the chart whenever the chart page is
 * showing, so the chart always matches the list. selectRow copies a row into the edit boxes and
 * the chart's detail boxes and records its key and the row as read. Command1 and Command3 pass
 * that row to the database, so a row changed in the meantime is reported instead of overwritten.
 * The chart keeps one set of series for the window's whole life; drawChart refills them for the
 * span of rows the scroll bar selects and rebuilds the axes around them.
 */
#include "reports/Frmbook.h"

#include "app/BoxHelpers.h"
#include "app/FormHelpers.h"
#include "app/GridViews.h"
#include "app/Seams.h"
#include "app/Shared.h"
#include "app/VbCompat.h"
#include "app/frmMain.h"
#include "data/Database.h"
#include "data/GridExport.h"
#include "reports/DayTrades.h"
#include "reports/NotebookChart.h"
#include "reports/ReportFailure.h"
#include "reports/SnapshotBook.h"
#include "reports/TabSwitch.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// The only format the date boxes are parsed in. Text of any other shape leaves a picker unchanged.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Captions of the six boxes in both the edit area and the insert area, in box order. The chart
// page puts a date caption in front of them.
const QStringList kBoxLabels = {QStringLiteral("资金余额："), QStringLiteral("证券市值："),
                                QStringLiteral("资产总值："), QStringLiteral("上证指数："),
                                QStringLiteral("涨跌幅："),   QStringLiteral("备注：")};
// The first three names label the bar sets; the fourth labels the index line.
const QStringList kSeriesNames = {QStringLiteral("资金余额"), QStringLiteral("证券市值"),
                                  QStringLiteral("资产总额"), QStringLiteral("上证指数")};

QPushButton *newButton(const QString &text, QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QDateEdit *newDatePicker(QWidget *parent, const QString &name)
{
    return NewDatePicker(parent, name, kQueryWrongValueTitle);
}

// One box of an area: a line, or a few lines for the note.
QWidget *newBox(QWidget *parent, const QString &name, bool multiLine)
{
    QWidget *box;
    if (multiLine) {
        auto *t = new QPlainTextEdit(parent);
        t->setTabChangesFocus(true);
        // Three lines of text plus 12 pixels of margin.
        t->setFixedHeight(t->fontMetrics().lineSpacing() * 3 + 12);
        box = t;
    } else {
        auto *l = new QLineEdit(parent);
        EnterMovesFocus(l);
        box = l;
    }
    box->setObjectName(name);
    return box;
}

// A box with its label to its left: level with a one-line box, at the top of the note, whatever else
// stands in the row.
void addLabelled(QGridLayout *grid, const QString &caption, QWidget *box, int row, int column)
{
    auto *label = new QLabel(caption, box->parentWidget());
    label->setBuddy(box);
    const bool note = qobject_cast<QPlainTextEdit *>(box);
    grid->addWidget(label, row, column, Qt::AlignRight | (note ? Qt::AlignTop : Qt::AlignVCenter));
    // A one-line box is centred vertically; the note keeps its default alignment and fills its
    // cell.
    grid->addWidget(box, row, column + 1, note ? Qt::Alignment() : Qt::AlignVCenter);
}

// The labelled boxes of an area, one under the other.
template <size_t N>
void layBoxes(QGridLayout *grid, const std::array<QWidget *, N> &boxes, const QStringList &labels)
{
    // labels must hold at least N captions. Box i goes in grid row i, with its caption in column 0
    // and the box in column 1.
    for (size_t i = 0; i < N; ++i)
        addLabelled(grid, labels[int(i)], boxes[i], int(i), 0);
}

QTableView *newGrid(QWidget *parent, const QString &name, TextGridModel *model)
{
    auto *v = new QTableView(parent);
    v->setObjectName(name);
    v->setModel(model);
    // Selection is by cells, in one contiguous block; the grid is never edited in place.
    v->setSelectionBehavior(QAbstractItemView::SelectItems);
    v->setSelectionMode(QAbstractItemView::ContiguousSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    // Every row is a fixed 20 pixels, and the row numbers are hidden.
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->verticalHeader()->setDefaultSectionSize(20);
    return v;
}

// A valid date of a text, for the pickers: anything else leaves the picker as it is.
void setPickerFromText(QDateEdit *picker, const QString &text)
{
    // Spaces around the text are trimmed before it is parsed.
    const QDate date = QDate::fromString(Trim(text), kDateFormat);
    if (date.isValid())
        picker->setDate(date);
}

} // namespace

Frmbook::Frmbook()
{
    setObjectName(QStringLiteral("Frmbook"));
    setWindowTitle(QStringLiteral("记事簿"));
    buildControls();

    // Opening
    const QDate today = Today();
    // The list range defaults to the last 30 days; the edit date and the day page default to
    // today.
    DTPicker2->setDate(today);
    DTPicker3->setDate(today);
    DTPicker4->setDate(today);
    DTPicker1->setDate(today.addDays(-30));
    showPage(Frame1);
    // The chart page is already hidden at this point, so this first load lists the snapshots
    // without drawing a chart.
    qixload();
    ChartWindow = kChartStartWindow;
    // Starts outside editing: Command1 reads 修改 and the cancel button is hidden.
    setEditing(false);
}

Frmbook::~Frmbook()
{
    formUnloaded(this);
}

Frmbook *Frmbook::open()
{
    // Loading lists the snapshots, whose failure message lets other events run.
    QPointer<Frmbook> book = instance();
    // A close can slip in while the load's failure message is up. Only a window that still exists
    // is shown.
    if (book)
        frmMain::instance()->showChild(book);
    return book;
}

QSize Frmbook::sizeHint() const
{
    // The default size, given in twips and converted to pixels.
    return {TwipsToPx(16200), TwipsToPx(8400)};
}

void Frmbook::buildControls()
{
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    const struct
    {
        const char *caption, *key, *tip;
    } tabs[] = {{"记事簿", "book", "记录每天的资金配比"},
                {"统计分析", "count", "图表显示资金情况"},
                {"该日交易", "askday", "查询当日的交易情况"}};
    for (const auto &t : tabs) {
        const int i = TabStrip1->addTab(QString::fromUtf8(t.caption));
        // Each tab carries a key as its data and a tooltip.
        TabStrip1->setTabData(i, QString::fromUtf8(t.key));
        TabStrip1->setTabToolTip(i, QString::fromUtf8(t.tip));
    }
    TabStrip1->setExpanding(false);

    m_book = new TextGridModel(this);
    m_day = new TextGridModel(this);
    Frame1 = buildListPage();
    Frame5 = buildChartPage();
    Frame6 = buildDayPage();

    auto *pages = new QGridLayout;
    // All three pages share one grid cell; showPage makes exactly one of them visible.
    for (QFrame *page : {Frame1, Frame5, Frame6})
        pages->addWidget(page, 0, 0);
    auto *main = new QVBoxLayout(this);
    main->addWidget(TabStrip1);
    main->addLayout(pages, 1);

    // Every click on a tab switches, also on the tab already selected, so "记事簿" brings the list back
    // after a page was opened without changing the tab.
    SwitchOnEveryClick(TabStrip1, [this] { TabStrip1_Click(); });
    resize(sizeHint());
}

QFrame *Frmbook::buildListPage()
{
    auto *page = new QFrame(this);
    page->setObjectName(QStringLiteral("Frame1"));

    DTPicker1 = newDatePicker(page, QStringLiteral("DTPicker1"));
    DTPicker2 = newDatePicker(page, QStringLiteral("DTPicker2"));
    Command7 = newButton(QStringLiteral("确定"), page, QStringLiteral("Command7"));
    Text3 = new QLineEdit(page);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setReadOnly(true);
    Text3->setMaximumWidth(TwipsToPx(900));
    // Text3 shows the number of snapshots listed.
    SetUpFigureBox(Text3, kWidestCount);
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("起止时间："), page));
    range->addWidget(DTPicker1);
    range->addWidget(new QLabel(QStringLiteral("－"), page));
    range->addWidget(DTPicker2);
    range->addWidget(Command7);
    range->addWidget(Text3);
    range->addStretch();

    my1 = newGrid(page, QStringLiteral("my1"), m_book);
    my1->setToolTip(QStringLiteral("双击显示菜单!"));
    my1->setMinimumWidth(TwipsToPx(7900));

    Frame2 = new QFrame(page);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    // Box 5 of each area is the multi-line note.
    for (int i = 0; i < 6; ++i)
        Text1[i] = newBox(Frame2, QStringLiteral("Text1_%1").arg(i), i == 5);
    DTPicker3 = newDatePicker(Frame2, QStringLiteral("DTPicker3"));
    auto *edit = new QGridLayout(Frame2);
    layBoxes(edit, Text1, kBoxLabels);
    edit->addWidget(new QLabel(QStringLiteral("日期："), Frame2), 6, 0, Qt::AlignRight);
    edit->addWidget(DTPicker3, 6, 1);
    // Row 7 stretches so the boxes stay packed at the top of the frame.
    edit->setRowStretch(7, 1);

    Frame3 = new QFrame(page);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setFrameShape(QFrame::StyledPanel);
    for (int i = 0; i < 6; ++i) {
        Text2[i] = newBox(Frame3, QStringLiteral("Text2_%1").arg(i), i == 5);
        // The filter sees each insert box lose focus and then checks its text.
        Text2[i]->installEventFilter(this);
    }
    auto *insert = new QGridLayout(Frame3);
    layBoxes(insert, Text2, kBoxLabels);
    insert->setRowStretch(6, 1);

    Command3 = newButton(QStringLiteral("删除"), page, QStringLiteral("Command3"));
    Command2 = newButton(QStringLiteral("取消"), page, QStringLiteral("Command2"));
    Command1 = newButton(QStringLiteral("修改"), page, QStringLiteral("Command1"));
    Command6 = newButton(QStringLiteral("导出数据"), page, QStringLiteral("Command6"));
    Command4 = newButton(QStringLiteral("确定"), page, QStringLiteral("Command4"));
    Command5 = newButton(QStringLiteral("取消"), page, QStringLiteral("Command5"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {Command3, Command2, Command1, Command6, Command4, Command5})
        buttons->addWidget(b);

    auto *grid = new QGridLayout(page);
    grid->addLayout(range, 0, 0);
    // The list spans rows 1 and 2, and row 2 is the one that stretches, so the list takes whatever
    // height the two areas leave.
    grid->addWidget(my1, 1, 0, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("内容："), page), 0, 1);
    grid->addWidget(Frame2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("我要留言："), page), 0, 2);
    grid->addWidget(Frame3, 1, 2);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(2, 1);

    connect(Command7, &QPushButton::clicked, this, &Frmbook::Command7_Click);
    connect(Command1, &QPushButton::clicked, this, &Frmbook::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Frmbook::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Frmbook::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Frmbook::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Frmbook::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &Frmbook::Command6_Click);
    connect(my1, &QTableView::clicked, this, [this] { my1_Click(); });
    connect(my1, &QTableView::doubleClicked, this, [this] { my1_DblClick(); });
    // A key that moves through the list selects as a click does.
    PickWithKeysAndOtherButtons(my1, [this] { my1_Click(); });
    // Installed last, so it sees the right button first: the view would select on its press.
    my1->viewport()->installEventFilter(this);
    // Both kinds of box feed Text1_Change, which decides whether 修改 can be pressed.
    for (QWidget *box : Text1) {
        if (auto *l = qobject_cast<QLineEdit *>(box))
            connect(l, &QLineEdit::textChanged, this, &Frmbook::Text1_Change);
        else
            connect(static_cast<QPlainTextEdit *>(box), &QPlainTextEdit::textChanged, this,
                    &Frmbook::Text1_Change);
    }
    // Run once so the button starts out disabled while the boxes are empty.
    Text1_Change();
    return page;
}

QFrame *Frmbook::buildChartPage()
{
    auto *page = new QFrame(this);
    page->setObjectName(QStringLiteral("Frame5"));
    MSChart1 = new QChartView(page);
    MSChart1->setObjectName(QStringLiteral("MSChart1"));
    MSChart1->setRenderHint(QPainter::Antialiasing);
    MSChart1->setMinimumHeight(TwipsToPx(4000));
    HScroll1 = new QScrollBar(Qt::Horizontal, page);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // The range stays 1 to 1 until showChartPage sets it; each step moves by one row.
    HScroll1->setRange(1, 1);
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(1);
    HScroll1->setFocusPolicy(Qt::StrongFocus);
    // The filter turns the arrow keys into steps and notes which key was pressed.
    HScroll1->installEventFilter(this);
    HScroll1->hide();
    buildChart();

    auto *details = new QGridLayout;
    QStringList captions = kBoxLabels;
    captions.prepend(QStringLiteral("日期："));
    for (int i = 0; i < 7; ++i) {
        Text5[i] = newBox(page, QStringLiteral("Text5_%1").arg(i), i == 6);
        addLabelled(details, captions[i], Text5[i], i / 4, (i % 4) * 2);
    }

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(MSChart1, 1);
    layout->addWidget(HScroll1);
    layout->addLayout(details);
    connect(HScroll1, &QScrollBar::valueChanged, this, &Frmbook::HScroll1_Change);
    return page;
}

// The series live as long as the window and a draw refills them: 30,000 bars made anew for every draw
// of a long chart cost more than drawing them.
void Frmbook::buildChart()
{
    m_bars = new QBarSeries(this);
    // Three bar sets: cash, market value and total assets. A click on bar k looks its row up in
    // m_barRows, because one bar can stand for several rows, and the point number passed on is
    // that row plus 1.
    for (int j = 0; j < 3; ++j) {
        m_sets[j] = new QBarSet(kSeriesNames[j]);
        connect(m_sets[j], &QBarSet::clicked, this,
                [this, j](int k) { MSChart1_PointSelected(m_barRows[j].value(k) + 1); });
        connect(m_sets[j], &QBarSet::doubleClicked, this,
                [this, j](int k) { MSChart1_PointActivated(m_barRows[j].value(k) + 1); });
    }
    m_bars->append(QList<QBarSet *>(m_sets.begin(), m_sets.end()));
    m_index = new QLineSeries(this);
    m_index->setName(kSeriesNames[3]);
    m_index->setPointsVisible(true);
    // Index point k sits at x = k, so rounding the clicked x gives back its row.
    connect(m_index, &QLineSeries::clicked, this,
            [this](const QPointF &p) { MSChart1_PointSelected(qRound(p.x()) + 1); });
    connect(m_index, &QLineSeries::doubleClicked, this,
            [this](const QPointF &p) { MSChart1_PointActivated(qRound(p.x()) + 1); });
    // Carries the row axis, whose names stand under the rows the unseen spans place.
    m_rowHolder = new QLineSeries(this);

    QChart *chart = MSChart1->chart();
    chart->addSeries(m_bars);
    chart->addSeries(m_index);
    chart->addSeries(m_rowHolder);
    // The holder's legend marker is hidden, so the legend names only the four real series.
    for (QLegendMarker *marker : chart->legend()->markers(m_rowHolder))
        marker->setVisible(false);
    m_index->setColor(Qt::red);
    // The rows' span and the bars', unseen, so the row axis need not hold every row to span them, and
    // the bars, one for several rows where a row's own would be thinner than a pixel, stand under their
    // rows.
    m_span = new QValueAxis(this);
    m_span->setVisible(false);
    chart->addAxis(m_span, Qt::AlignBottom);
    m_index->attachAxis(m_span);
    m_barSpan = new QValueAxis(this);
    m_barSpan->setVisible(false);
    chart->addAxis(m_barSpan, Qt::AlignBottom);
    m_bars->attachAxis(m_barSpan);
    // A resize can give the rows room for their names or take it away; queued, as it comes from the
    // chart's own layout.
    connect(
        chart, &QChart::plotAreaChanged, this,
        [this] {
            // Nothing happens before the first draw, while m_rows is still null. After that the
            // axes are rebuilt only when the new width crosses the threshold for naming rows, and
            // the bars are refilled only when it changes how many rows one bar covers.
            if (m_rows && rowsNamed() != m_rowsNamed)
                setChartAxes();
            if (m_rows && ChartBarStep(m_chart.labels.size(), plotWidth()) != m_barStep)
                fillBars();
        },
        Qt::QueuedConnection);
}

QFrame *Frmbook::buildDayPage()
{
    auto *page = new QFrame(this);
    page->setObjectName(QStringLiteral("Frame6"));
    DTPicker4 = newDatePicker(page, QStringLiteral("DTPicker4"));
    Command8 = newButton(QStringLiteral("确定"), page, QStringLiteral("Command8"));
    myday = newGrid(page, QStringLiteral("myday"), m_day);
    auto *label = new QLabel(QStringLiteral("交易结果："), page);
    label->setObjectName(QStringLiteral("Label16"));
    Text4 = new QLineEdit(page);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text4->setReadOnly(true);
    Text4->setMaximumWidth(TwipsToPx(2000));
    SetUpFigureBox(Text4);

    auto *top = new QHBoxLayout;
    top->addWidget(DTPicker4);
    top->addWidget(Command8);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(label);
    bottom->addWidget(Text4);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(myday, 1);
    layout->addLayout(bottom);
    connect(Command8, &QPushButton::clicked, this, &Frmbook::Command8_Click);
    return page;
}

// ---- Boxes -------------------------------------------------------------------------------------

QString Frmbook::boxText(const QWidget *box)
{
    // Reads the text of either kind of box; any other widget reads as empty.
    if (const auto *l = qobject_cast<const QLineEdit *>(box))
        return l->text();
    if (const auto *t = qobject_cast<const QPlainTextEdit *>(box))
        return t->toPlainText();
    return QString();
}

void Frmbook::setBoxText(QWidget *box, const QString &text)
{
    // Any other widget is left as it is.
    if (auto *l = qobject_cast<QLineEdit *>(box))
        l->setText(text);
    else if (auto *t = qobject_cast<QPlainTextEdit *>(box))
        t->setPlainText(text);
}

QStringList Frmbook::boxTexts(const std::array<QWidget *, 6> &boxes) const
{
    QStringList out;
    for (const QWidget *b : boxes)
        out << boxText(b);
    return out;
}

// ---- The list ----------------------------------------------------------------------------------

void Frmbook::qixload()
{
    // Cleared first, so a failure below leaves no stale rows behind.
    m_book->clear();
    BookList list;
    bool failed = false;
    try {
        Database db(g_DbPath, g_DbConnect);
        list = ListSnapshots(db, DTPicker1->date(), DTPicker2->date());
    } catch (const std::exception &e) {
        // On failure the grid keeps only its layout plus one empty row, BookRows becomes 0 and the
        // count box is blank.
        failed = true;
        list = {BookLayout(), 0};
        list.grid.addRow();
        ShowFailure(e);
    }
    m_book->setGrid(list.grid);
    // Column widths are fitted to the listed texts.
    FitColumns(my1, list.grid.widths, list.grid.rows);
    BookRows = list.rows;
    Text3->setText(failed ? QString() : QString::number(list.rows));
    Frame2->show();
    my1->show();

    // The last snapshot listed; after an empty result nothing, as the empty last row selects.
    const int last = std::max(1, BookRows);
    // An empty list selects row 0, yet the highlight below still goes to row 1, the empty row.
    selectRow(BookRows, false);
    HighlightRow(my1, last, 6);

    // A chart on screen follows the list, so a point always opens the snapshot it draws.
    if (!Frame5->isHidden()) {
        // The bar is hidden and reset to 1 before the page is drawn again for the new row count.
        resetScrollBar();
        showChartPage();
    }
}

void Frmbook::Command7_Click()
{
    m_book->clear();
    qixload();
}

void Frmbook::selectRow(int row, bool byClick)
{
    // SelectBookRow works out the boxes, date, key and row as read for a grid row. Grid rows sit
    // one above the view's rows, which is why my1_Click adds 1.
    const BookSelection s = SelectBookRow(m_book->grid(), row);
    for (int i = 0; i < 6; ++i)
        setBoxText(Text1[i], s.boxes.value(i));
    // A row without a valid date leaves DTPicker3 as it was.
    if (s.date)
        DTPicker3->setDate(*s.date);
    BookKey = s.key;
    m_bookRead = s.read;
    // The selected boxes and date are kept so hasUnsavedEdits can compare against them.
    m_selectedBoxes = boxTexts(Text1);
    m_selectedDate = DTPicker3->date();
    // The chart's detail boxes mirror the selection: the date first, then the six boxes in order.
    setBoxText(Text5[0], FormatDate(DTPicker3->date()));
    for (int i = 0; i < 6; ++i)
        setBoxText(Text5[i + 1], boxText(Text1[i]));
    // Only a click carries the date over to the day page; a selection made by qixload leaves the
    // day page alone.
    if (byClick)
        setPickerFromText(DTPicker4, boxText(Text5[0]));
}

void Frmbook::my1_Click()
{
    const QModelIndex current = my1->currentIndex();
    // With no current cell, nothing is selected.
    if (current.isValid())
        selectRow(current.row() + 1, true);
}

void Frmbook::my1_DblClick()
{
    openDayOf(DTPicker3->date());
}

void Frmbook::my1_MouseDown(int button)
{
    // 2 is the code eventFilter passes for the right button.
    if (button == 2)
        openDayOf(DTPicker3->date());
}

void Frmbook::openDayOf(const QDate &date)
{
    // An invalid date keeps the day page's current date, and that day's trades are still queried.
    if (date.isValid())
        DTPicker4->setDate(date);
    showPage(Frame6);
    Command8_Click();
}

void Frmbook::showPage(QFrame *page)
{
    for (QFrame *f : {Frame1, Frame5, Frame6})
        f->setVisible(f == page);
}

// ---- Edit, insert and delete -------------------------------------------------------------------

void Frmbook::Text1_Change()
{
    // 修改 is enabled only while both cash and market value hold at least two characters.
    Command1->setEnabled(boxText(Text1[0]).size() >= 2 && boxText(Text1[1]).size() >= 2);
}

void Frmbook::setEditing(bool on)
{
    BookEditing = on;
    // The same button starts editing (修改) and confirms it (确定). Command2 cancels, and is shown
    // only while editing.
    Command1->setText(on ? QStringLiteral("确定") : QStringLiteral("修改"));
    Command2->setVisible(on);
}

bool Frmbook::refused(const QStringList &boxes, bool insert, const std::array<QWidget *, 6> &boxWidgets)
{
    // Message boxes let events run, so the window may close in the meantime; focus is set only if
    // it still exists.
    QPointer<Frmbook> self(this);
    // A negative index means every box can be stored; otherwise the box at that index gets focus.
    // After that the snapshot checks run, and their refusal names which box to focus.
    if (const int bad = RefuseUnstorableAt(boxes); bad >= 0) {
        if (self)
            boxWidgets[bad]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    const std::optional<BookRefusal> r = CheckSnapshot(boxes, insert);
    // No refusal means the boxes are accepted.
    if (!r)
        return false;
    MsgBox(r->text, r->style, r->title);
    if (self)
        boxWidgets[r->box]->setFocus(Qt::OtherFocusReason);
    return true;
}

void Frmbook::rowChanged(RowState state)
{
    setEditing(false);
    QPointer<Frmbook> self(this);
    MsgBox(RecordChangedText(state), 48, QStringLiteral("提示："));
    // The list is reloaded so it shows the rows as stored now, unless the window closed while the
    // message was up.
    if (self)
        qixload();
}

bool Frmbook::hasUnsavedEdits() const
{
    // Any text in the insert area counts as unsaved, whether or not editing is on. The edit boxes
    // count only while editing a listed snapshot whose boxes or date differ from the selection.
    for (const QWidget *box : Text2)
        if (!boxText(box).isEmpty())
            return true;
    return BookEditing && BookKey &&
           (boxTexts(Text1) != m_selectedBoxes || DTPicker3->date() != m_selectedDate);
}

void Frmbook::Command1_Click()
{
    // The first press only switches the edit area into editing; the second press writes.
    if (!BookEditing) {
        setEditing(true);
        return;
    }
    // Only a listed snapshot is ever written.
    if (!BookKey)
        return;
    const QStringList boxes = boxTexts(Text1);
    if (refused(boxes, false, Text1))
        return;
    RowState state;
    try {
        Database db(g_DbPath, g_DbConnect);
        // The update compares against m_bookRead, so AsRead means the row was written. Any other
        // state reports the conflict and reloads the list.
        state = UpdateSnapshot(db, m_bookRead, boxes, DTPicker3->date());
    } catch (const std::exception &e) {
        ShowFailure(e); // rolled back; the boxes keep what was typed
        return;
    }
    setEditing(false);
    // Editing is already off on both paths, so a reload's selectRow refreshes the kept boxes and
    // date.
    if (state == RowState::AsRead)
        qixload();
    else
        rowChanged(state);
}

void Frmbook::Command2_Click()
{
    setEditing(false);
}

void Frmbook::Command3_Click()
{
    if (!BookKey)
        return;
    // The snapshot selected now: the question lets events run, a reload among them.
    const RowAsRead read = m_bookRead;
    QPointer<Frmbook> self(this);
    const int answer =
        MsgBox(QStringLiteral("真的要删除资金余额为") + boxText(Text1[0]) + QStringLiteral("记录吗？") +
                   QStringLiteral("\r\n\r\n") + QStringLiteral("    [是/否]？     "),
               276, QStringLiteral("记事删除后将不能恢复!"));
    // If the answer is no, or the window closed while the question was open, nothing is deleted.
    if (answer != vbYes || !self)
        return;
    RowState state;
    try {
        Database db(g_DbPath, g_DbConnect);
        state = DeleteSnapshot(db, read);
    } catch (const std::exception &e) {
        ShowFailure(e);
        return;
    }
    if (state == RowState::AsRead)
        qixload();
    else
        rowChanged(state);
}

void Frmbook::Command4_Click()
{
    const QStringList boxes = boxTexts(Text2);
    if (refused(boxes, true, Text2))
        return;
    try {
        Database db(g_DbPath, g_DbConnect);
        // An insert is dated today, not by any picker.
        InsertSnapshot(db, boxes, Today());
    } catch (const std::exception &e) {
        ShowFailure(e);
        return;
    }
    // Cleared only after a successful insert, so after a failure the typed text stays for another
    // try.
    for (QWidget *box : Text2)
        setBoxText(box, QString());
    qixload();
}

void Frmbook::Text2_LostFocus(int index)
{
    QWidget *box = Text2[index];
    // Leaving the box resets its colours and checks its text; rejected text takes focus back.
    SetBoxColours(box, 0xFFFFFF, 0x000000);
    if (RefuseSpecialChar(boxText(box)))
        box->setFocus(Qt::OtherFocusReason);
}

// ---- Export and closing ------------------------------------------------------------------------

void Frmbook::Command6_Click()
{
    // Every row as it stands now, header and key column included; nothing else runs while it is
    // written, so no reload or close can come between.
    const QList<QStringList> rows = m_book->grid().rows;
    // A caption that counts exported rows must not stay when nothing was opened.
    const QString caption = windowTitle();
    // The callback counts rows written minus the header: 11 rows written gives the caption 添加10记录.
    // If the export returns false, the saved caption comes back.
    if (!ExportToSpreadsheet(rows, NewExportPath(QStringLiteral("tallyvane-notebook")), [this](int written) {
            setWindowTitle(QStringLiteral("添加") + QString::number(written - 1) + QStringLiteral("记录"));
        }))
        setWindowTitle(caption);
}

void Frmbook::Command5_Click()
{
    // The status text is set back to idle before closing.
    SetStatusText(kIdleText);
    close();
}

void Frmbook::closeEvent(QCloseEvent *event)
{
    // Every close, whether by button or by the window frame, marks the form unloaded.
    formUnloaded(this);
    event->accept();
}

// ---- The day page ------------------------------------------------------------------------------

void Frmbook::Command8_Click()
{
    DayTrades day;
    bool failed = false;
    try {
        Database db(g_DbPath, g_DbConnect);
        day = TradesOfDay(db, DTPicker4->date());
    } catch (const std::exception &e) {
        // On failure the grid keeps only its empty layout and the result box stays blank.
        failed = true;
        day.grid = DayLayout();
        // The failure message lets events run; if the window has closed meanwhile, nothing else is
        // touched.
        QPointer<Frmbook> self(this);
        ShowFailure(e);
        if (!self)
            return;
    }
    m_day->setGrid(day.grid);
    FitColumns(myday, day.grid.widths, day.grid.rows);
    Text4->setText(failed ? QString() : TwoDecimalText(day.result));
    // Row 1 is highlighted up to the last column.
    HighlightRow(myday, 1, day.grid.columnCount() - 1);
}

// ---- Tabs and the chart ------------------------------------------------------------------------

void Frmbook::resetScrollBar()
{
    // Hidden first; only showChartPage shows it again, when the listed rows need a bar.
    HScroll1->hide();
    // What a change would draw here is drawn again or hidden by the caller: no change is raised.
    const QSignalBlocker quiet(HScroll1);
    HScroll1->setValue(1);
}

void Frmbook::TabStrip1_Click()
{
    resetScrollBar();
    // Every click resets the bar and then shows the chosen page. The day page also queries its day
    // straight away.
    switch (TabStrip1->currentIndex()) {
    case 0:
        showPage(Frame1);
        break;
    case 1:
        showChartPage();
        break;
    case 2:
        showPage(Frame6);
        Command8_Click();
        break;
    default:
        break;
    }
}

void Frmbook::showChartPage()
{
    showPage(Frame5);
    // ChartStartFor decides from the row count whether there is a chart at all, whether it needs
    // the bar, and where the bar starts.
    const ChartStart start = ChartStartFor(BookRows);
    MSChart1->setVisible(start.chart);
    if (start.chart) {
        {
            // The range and start are set with signals blocked, so the chart is drawn exactly
            // once, below.
            const QSignalBlocker quiet(HScroll1);
            HScroll1->setRange(1, BookRows);
            HScroll1->setValue(start.position);
        }
        if (start.bar) {
            // Drawn here: at 21 rows the position stays 1 and the bar reports no change.
            HScroll1_Change();
            HScroll1->show();
        } else {
            // Few enough rows that all of them, from row 1, fit in one chart.
            drawChart(1, BookRows);
        }
    }
    // The day page takes the date shown in the detail boxes whenever it parses.
    setPickerFromText(DTPicker4, boxText(Text5[0]));
}

void Frmbook::HScroll1_Change()
{
    // ChartSpanAt turns the bar position into the first row and the number of rows to draw, and
    // may return a new window width that is kept for the next step. ChartToEnd comes from the last
    // key pressed on the bar.
    const ChartSpan span = ChartSpanAt(BookRows, HScroll1->value(), ChartWindow, ChartToEnd);
    ChartWindow = span.window;
    drawChart(span.first, span.count);
}

void Frmbook::HScroll1_KeyDown(int key)
{
    // Set on every key pressed on the bar: true only for Up and Down.
    ChartToEnd = key == Qt::Key_Up || key == Qt::Key_Down;
}

void Frmbook::drawChart(int first, int count)
{
    // Longer than the index series holds now, that is, longer than the chart drawn last.
    const bool longer = count > m_index->count();
    m_chart = ChartDataOf(m_book->grid(), first, count);
    // Every change of a set or an axis lays the bars out again over the rows the axes span: a longer
    // chart takes its values while the span is still the old one, a shorter one its axes first.
    if (!longer)
        setChartAxes();
    fillBars();
    QList<QPointF> points;
    points.reserve(count);
    // Column 3 holds the index. Point k sits at x = k, which the click handlers round back to the
    // row.
    for (int k = 0; k < m_chart.columns[3].size(); ++k)
        points << QPointF(k, m_chart.columns[3][k]);
    m_index->replace(points);
    if (longer)
        setChartAxes();
}

void Frmbook::fillBars()
{
    // ChartBarStep gives how many rows one bar covers at this plot width; the bars then hold one
    // value per step.
    const ChartBars bars = ChartBarsOf(m_chart, ChartBarStep(m_chart.labels.size(), plotWidth()));
    const bool more = bars.values[0].size() > m_sets[0]->count();
    // Same order as drawChart: fewer bars take their span first, more bars take it after their
    // values.
    if (!more)
        m_barSpan->setRange(-0.5, bars.spanEnd);
    for (int j = 0; j < 3; ++j) {
        // The sets are emptied and refilled, never made anew.
        m_sets[j]->remove(0, m_sets[j]->count());
        m_sets[j]->append(bars.values[j]);
    }
    if (more)
        m_barSpan->setRange(-0.5, bars.spanEnd);
    // Kept for the bar clicks, and for plotAreaChanged, which compares the step.
    m_barRows = bars.rows;
    m_barStep = bars.step;
}

double Frmbook::plotWidth() const
{
    const QRectF area = MSChart1->chart()->plotArea();
    // Before the chart's first layout the plot area is empty, so the view's own width stands in.
    return area.isEmpty() ? MSChart1->width() : area.width();
}

bool Frmbook::rowsNamed() const
{
    return ChartRowsNamed(m_chart.categories.size(), plotWidth());
}

// Made anew each draw, as a drawn axis keeps lines of its last layout.
void Frmbook::setChartAxes()
{
    QChart *chart = MSChart1->chart();
    // The three axes of the last draw are removed and freed; on the first draw they are null.
    for (QAbstractAxis *a : std::initializer_list<QAbstractAxis *>{m_rows, m_money, m_level}) {
        if (a) {
            chart->removeAxis(a);
            delete a;
        }
    }
    // n categories span -0.5 to n - 0.5, so category k is centred at k; an empty chart still spans
    // one category.
    m_span->setRange(-0.5, std::max<qsizetype>(1, m_chart.categories.size()) - 0.5);

    m_rows = new QBarCategoryAxis(this);
    m_rows->setLabelsAngle(-90); // a whole "MM-dd" under every bar
    m_money = new QValueAxis(this);
    m_money->setTitleText(QStringLiteral("金额"));
    m_money->setLabelFormat(QStringLiteral("%.0f"));
    // A flat range is widened by 1 so the axis still has some extent.
    m_money->setRange(m_chart.low, m_chart.high > m_chart.low ? m_chart.high : m_chart.low + 1);
    m_money->applyNiceNumbers();
    m_level = new QValueAxis(this);
    m_level->setTitleText(QStringLiteral("上证指数"));
    // The index axis gets 5% of its range on each side, at least 1. An index from 3000 to 3200
    // gives an axis from 2990 to 3210.
    const double pad = std::max(1.0, (m_chart.indexHigh - m_chart.indexLow) * 0.05);
    m_level->setRange(m_chart.indexLow - pad, m_chart.indexHigh + pad);
    chart->addAxis(m_rows, Qt::AlignBottom);
    chart->addAxis(m_money, Qt::AlignLeft);
    chart->addAxis(m_level, Qt::AlignRight);

    // Below 2 pixels a row the axis names none, yet it measures every name, twice a draw, for the
    // height it keeps: then it holds only the widest name, unseen, and keeps that height.
    m_rowsNamed = rowsNamed();
    if (m_rowsNamed) {
        m_rows->append(m_chart.categories);
    } else {
        const QFontMetricsF metrics(m_rows->labelsFont());
        m_rows->append(
            ChartWidestCategory(m_chart, [&](const QString &s) { return metrics.horizontalAdvance(s); }));
        // The single widest name keeps the axis height while staying invisible.
        m_rows->setLabelsColor(Qt::transparent);
        m_rows->setGridLineVisible(false);
        m_rows->setLineVisible(false);
    }
    // The holder carries the category axis. The bars already follow m_barSpan and the index line
    // m_span; here each also gets its value axis.
    m_rowHolder->attachAxis(m_rows);
    m_bars->attachAxis(m_money);
    m_index->attachAxis(m_level);
}

QList<std::array<double, 4>> Frmbook::chartValues() const
{
    // One row per chart point: the three bar values and the index.
    QList<std::array<double, 4>> rows(m_chart.labels.size());
    for (int k = 0; k < rows.size(); ++k)
        for (int j = 0; j < 4; ++j)
            rows[k][j] = m_chart.columns[j][k];
    return rows;
}

void Frmbook::MSChart1_PointSelected(int dataPoint)
{
    // ChartGridRow maps a 1-based point to a grid row using the bar's position. A row with no key
    // is not a snapshot and is ignored.
    const int row = ChartGridRow(dataPoint, HScroll1->value());
    if (!SelectBookRow(m_book->grid(), row).key)
        return;
    // The seven detail boxes take the row's first seven grid columns.
    for (int c = 0; c < 7; ++c)
        setBoxText(Text5[c], m_book->grid().text(row, c));
    setPickerFromText(DTPicker4, boxText(Text5[0]));
}

void Frmbook::MSChart1_PointActivated(int dataPoint)
{
    const int row = ChartGridRow(dataPoint, HScroll1->value());
    const BookSelection s = SelectBookRow(m_book->grid(), row);
    if (!s.key)
        return;
    // A snapshot without a date opens the day page with its date unchanged.
    openDayOf(s.date.value_or(QDate()));
}

// ---- Events ------------------------------------------------------------------------------------

bool Frmbook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == my1->viewport()) {
        const QEvent::Type t = event->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick ||
            t == QEvent::MouseButtonRelease) {
            // The right button opens the day of the snapshot already selected; it selects nothing.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
                // Press and double-click both open the day; a release is only swallowed, so the
                // view never sees any right-button event.
                if (t != QEvent::MouseButtonRelease)
                    my1_MouseDown(2);
                return true;
            }
        }
    } else if (watched == HScroll1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        HScroll1_KeyDown(key);
        // Left and Up step back, Right and Down forward, whichever way the bar would take them.
        if (key == Qt::Key_Left || key == Qt::Key_Up) {
            // The key is consumed, so the bar's own key handling does not step a second time.
            HScroll1->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return true;
        }
        if (key == Qt::Key_Right || key == Qt::Key_Down) {
            HScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Only a focus loss to another widget in this window runs the check.
        for (int i = 0; i < 6; ++i)
            if (watched == Text2[i] && FocusMovedWithinWindow(static_cast<QFocusEvent *>(event), Text2[i]))
                Text2_LostFocus(i);
    }
    // Every other event goes on to its target as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace tv
