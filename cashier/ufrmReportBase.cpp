/*
 * Builds the common report form and moves it between two pages, the grid of rows and the printed
 * preview. Creating a report calls the virtual GetReportDataSet and hands the same dataset to the
 * grid model and to qrReport. Grid and report therefore share one current row, which is why the
 * grid is detached while a preview is prepared. Preview and print use what was bound last, so rows
 * have to be bound before either has anything to show.
 */
#include "cashier/ufrmReportBase.h"
#include "platform/Application.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

namespace ktv::cashier {

// Only the alignment role is answered here; the other roles go to DatasetModel. Int, LongLong and
// Double values go right, and so does text with a decimal point and digits on both sides: "12.50"
// and "-3.00" go right, while "000042" stays left.
QVariant TReportGridModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::TextAlignmentRole) {
        // Numbers and amounts to the right; codes such as bill numbers are texts.
        static const QRegularExpression amount(QStringLiteral("^-?\\d+\\.\\d+$"));
        const QVariant v = DatasetModel::data(index, Qt::DisplayRole);
        const int t = v.typeId();
        const bool number = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double
            || amount.match(v.toString().trimmed()).hasMatch();
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return DatasetModel::data(index, role);
}

TfrmRepBase::TfrmRepBase(QWidget *owner) : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TfrmRepBase"));
    // The frameless form fills the screen's available area, which leaves out task bars. Without a
    // primary screen it keeps its default geometry.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());

    PanelTopBar = new QWidget(this);
    PanelTopBar->setObjectName(QStringLiteral("PanelTopBar"));
    PanelTopBar->setFixedHeight(73);
    PanelTopBar->setAutoFillBackground(true);
    Image1 = new QLabel(PanelTopBar);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedWidth(8);
    pnlContainer = new QWidget(PanelTopBar);
    pnlContainer->setObjectName(QStringLiteral("pnlContainer"));
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QToolButton(PanelTopBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setMinimumSize(72, 48);
        return b;
    };
    sbCreateReport = button("sbCreateReport", QStringLiteral("生成报表"));
    sbPrintPreview = button("sbPrintPreview", QStringLiteral("打印预览"));
    sbPrintPreview->setCheckable(true);
    sbPrint = button("sbPrint", QStringLiteral("打印"));
    SpeedButton1 = button("SpeedButton1", QStringLiteral("关闭"));
    auto *top = new QHBoxLayout(PanelTopBar);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(Image1);
    top->addWidget(pnlContainer, 1);
    top->addWidget(sbCreateReport);
    top->addWidget(sbPrintPreview);
    top->addWidget(sbPrint);
    top->addWidget(SpeedButton1);

    pcControl = new QStackedWidget(this);
    pcControl->setObjectName(QStringLiteral("pcControl"));
    tsGrid = new QWidget;
    tsGrid->setObjectName(QStringLiteral("tsGrid"));
    tsReports = new QWidget;
    tsReports->setObjectName(QStringLiteral("tsReports"));
    // The order of adding fixes the indexes that the click handlers use: 0 is the grid, 1 the
    // preview.
    pcControl->addWidget(tsGrid);
    pcControl->addWidget(tsReports);
    DBAdvGrid = new QTableView(tsGrid);
    DBAdvGrid->setObjectName(QStringLiteral("DBAdvGrid"));
    DBAdvGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBAdvGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBAdvGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvGrid->verticalHeader()->setDefaultSectionSize(22);
    auto *gl = new QVBoxLayout(tsGrid);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->addWidget(DBAdvGrid);
    // This layout starts empty; qrReportPreview adds the preview to it and needs it to exist.
    auto *rl = new QVBoxLayout(tsReports);
    rl->setContentsMargins(0, 0, 0, 0);

    pnlReport = new QWidget(this);
    pnlReport->setObjectName(QStringLiteral("pnlReport"));
    pnlReport->hide();
    qrReport = new report::Report(pnlReport, QStringLiteral("qrReport"));
    qrReport->setPage(QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    qrReport->firstPageHeader = true;
    qrReport->lastPageFooter = true;

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(PanelTopBar);
    l->addWidget(pcControl, 1);

    connect(sbCreateReport, &QToolButton::clicked, this, &TfrmRepBase::sbCreateReportClick);
    connect(sbPrintPreview, &QToolButton::clicked, this, &TfrmRepBase::sbPrintPreviewClick);
    connect(sbPrint, &QToolButton::clicked, this, &TfrmRepBase::sbPrintClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmRepBase::SpeedButton1Click);
}

TfrmRepBase::~TfrmRepBase()
{
    // The preview uses qrReport, so it goes first, while the report still exists; the child
    // widgets are destroyed only after this body. Deleting is harmless when no preview was made.
    delete m_preview;
}

Dataset *TfrmRepBase::GetReportDataSet() { return nullptr; }

void TfrmRepBase::BindReportData()
{
    Dataset *ds = GetReportDataSet();
    // A model is rebuilt only when the dataset changes, and gridColumns is applied only then. A
    // derived report has to fill gridColumns before its first binding. A null dataset leaves the
    // grid without a model.
    if (!dsData || dsData->dataset() != ds) {
        delete dsData;
        dsData = ds ? new TReportGridModel(ds, this) : nullptr;
        if (dsData && !gridColumns.isEmpty()) dsData->setColumns(gridColumns);
    }
    qrReport->setDataset(ds);
    DBAdvGrid->setModel(dsData);
    DBAdvGrid->resizeColumnsToContents();
}

void TfrmRepBase::sbCreateReportClick()
{
    BindReportData();
    pcControl->setCurrentIndex(0);
    // setChecked does not emit clicked, so sbPrintPreviewClick does not run. The grid needs no
    // further step, because BindReportData has already given it its model.
    sbPrintPreview->setChecked(false);
}

void TfrmRepBase::sbPrintPreviewClick()
{
    pnlReport->hide();
    // A checkable button changes state before it emits clicked, so this is the new state: true
    // means the user asked for the preview.
    const bool down = sbPrintPreview->isChecked();
    pcControl->setCurrentIndex(down ? 1 : 0);
    if (down && qrReport->hasData()) {
        // Walking the rows for the page must not move the grid.
        DBAdvGrid->setModel(nullptr);
        qrReport->prepare();
        qrReportPreview();
    } else {
        // Gives back the model that an earlier preview took away. Before the first binding dsData
        // is null and the grid stays empty.
        DBAdvGrid->setModel(dsData);
    }
}

void TfrmRepBase::qrReportPreview()
{
    // Each preview gets a new frame, so the old one is deleted first to keep them from piling up
    // in the layout. The QPointer makes this work for the first preview too.
    delete m_preview;
    m_preview = new TfrmRepPreview(qrReport, tsReports);
    tsReports->layout()->addWidget(m_preview);
    m_preview->show();
}

void TfrmRepBase::sbPrintClick()
{
    // Prints from the dataset bound last; it does not call GetReportDataSet again.
    qrReport->print();
}

void TfrmRepBase::SpeedButton1Click()
{
    close();
}

} // namespace ktv::cashier
