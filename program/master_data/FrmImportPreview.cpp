#include "FrmImportPreview.h"

#include "MasterEditLogic.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovra {

namespace {

const QString FileCaption = QStringLiteral("文件:");
const QString SheetCaption = QStringLiteral("工作表:");
const QString ColumnsCaption = QStringLiteral("文件的列");
const QString FileColumnCaption = QStringLiteral("文件中的列名");
const QString TargetCaption = QStringLiteral("导入到");
const QString PreviewCaption = QStringLiteral("前%1行导入后的样子");
const QString ProblemsCaption = QStringLiteral("不能导入或跳过的行");
const QString ColumnCaption = QStringLiteral("列");
const QString ReasonCaption = QStringLiteral("原因");
const QString DuplicatesCaption = QStringLiteral("已有的记录");
const QString SkipCaption = QStringLiteral("跳过");
const QString UpdateCaption = QStringLiteral("更新已有的记录");
const QString UnmappedKindsCaption = QStringLiteral("文件中没有性质的列时作为");
const QString SupplierCaption = QStringLiteral("供货商");
const QString CustomerCaption = QStringLiteral("客户");

QTableWidget *table(QWidget *parent, const QString &name)
{
    auto *t = new QTableWidget(parent);
    t->setObjectName(name);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

void fill(QTableWidget *t, const QStringList &titles, const std::vector<QStringList> &rows)
{
    t->clear();
    t->setColumnCount(int(titles.size()));
    t->setHorizontalHeaderLabels(titles);
    t->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c)
            t->setItem(r, c, new QTableWidgetItem(rows[std::size_t(r)][c]));
    }
    t->resizeColumnsToContents();
}

} // namespace

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

FrmImportPreview::FrmImportPreview(MasterKind kind, const ShopContext &shop, const QString &path, QWidget *parent)
    : QDialog(parent)
    , m_logic(kind, shop)
    , m_path(path)
{
    setObjectName(QStringLiteral("FrmImportPreview"));
    setWindowTitle(ImportPreviewCaption + QStringLiteral(" - ") + masterListTexts(kind).caption);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    LabFile = new QLabel(FileCaption + QFileInfo(path).fileName(), this);
    LabFile->setObjectName(QStringLiteral("LabFile"));
    top->addWidget(LabFile, 1);
    auto *sheetLabel = new QLabel(SheetCaption, this);
    CmbSheet = new QComboBox(this);
    CmbSheet->setObjectName(QStringLiteral("CmbSheet"));
    sheetLabel->setBuddy(CmbSheet);
    top->addWidget(sheetLabel);
    top->addWidget(CmbSheet);
    layout->addLayout(top);

    auto *middle = new QHBoxLayout;
    auto *columnsBox = new QGroupBox(ColumnsCaption, this);
    auto *columnsLayout = new QVBoxLayout(columnsBox);
    GrdColumns = table(columnsBox, QStringLiteral("GrdColumns"));
    columnsLayout->addWidget(GrdColumns);
    middle->addWidget(columnsBox, 1);
    auto *previewBox = new QGroupBox(PreviewCaption.arg(PreviewRows), this);
    auto *previewLayout = new QVBoxLayout(previewBox);
    GrdPreview = table(previewBox, QStringLiteral("GrdPreview"));
    previewLayout->addWidget(GrdPreview);
    middle->addWidget(previewBox, 3);
    layout->addLayout(middle, 3);

    auto *problemsBox = new QGroupBox(ProblemsCaption, this);
    auto *problemsLayout = new QVBoxLayout(problemsBox);
    GrdProblems = table(problemsBox, QStringLiteral("GrdProblems"));
    problemsLayout->addWidget(GrdProblems);
    layout->addWidget(problemsBox, 2);

    auto *bottom = new QHBoxLayout;
    auto *duplicatesBox = new QGroupBox(DuplicatesCaption, this);
    auto *duplicatesLayout = new QHBoxLayout(duplicatesBox);
    OptSkip = new QRadioButton(SkipCaption, duplicatesBox);
    OptSkip->setObjectName(QStringLiteral("OptSkip"));
    OptSkip->setChecked(true);
    OptUpdate = new QRadioButton(UpdateCaption, duplicatesBox);
    OptUpdate->setObjectName(QStringLiteral("OptUpdate"));
    duplicatesLayout->addWidget(OptSkip);
    duplicatesLayout->addWidget(OptUpdate);
    bottom->addWidget(duplicatesBox);
    if (kind == MasterKind::Partners) {
        auto *kindsBox = new QGroupBox(UnmappedKindsCaption, this);
        auto *kindsLayout = new QHBoxLayout(kindsBox);
        ChkSupplier = new QCheckBox(SupplierCaption, kindsBox);
        ChkSupplier->setObjectName(QStringLiteral("ChkSupplier"));
        ChkCustomer = new QCheckBox(CustomerCaption, kindsBox);
        ChkCustomer->setObjectName(QStringLiteral("ChkCustomer"));
        kindsLayout->addWidget(ChkSupplier);
        kindsLayout->addWidget(ChkCustomer);
        bottom->addWidget(kindsBox);
        for (QCheckBox *box : {ChkSupplier, ChkCustomer}) {
            connect(box, &QCheckBox::toggled, this, [this] {
                m_logic.setUnmappedKinds({ChkSupplier->isChecked(), ChkCustomer->isChecked()});
                refresh();
            });
        }
    }
    LabSummary = new QLabel(this);
    LabSummary->setObjectName(QStringLiteral("LabSummary"));
    LabSummary->setWordWrap(true);
    bottom->addWidget(LabSummary, 1);
    cmdImport = new QPushButton(ConfirmImportCaption, this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdCancel = new QPushButton(CancelCaption, this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    bottom->addWidget(cmdImport);
    bottom->addWidget(cmdCancel);
    layout->addLayout(bottom);
    resize(960, 640);

    connect(cmdImport, &QPushButton::clicked, this, &FrmImportPreview::cmdImport_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(OptUpdate, &QRadioButton::toggled, this, [this](bool on) {
        m_logic.setDuplicates(on ? DuplicateChoice::Update : DuplicateChoice::Skip);
        refresh();
    });

    QStringList sheets;
    try {
        BusyCursor busy;
        sheets = sheet::sheetNames(path);
    } catch (const std::exception &e) {
        platform().messageBox(describeError(e), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    CmbSheet->addItems(sheets);
    CmbSheet->setEnabled(sheets.size() > 1);
    if (!loadSheet(0))
        return;
    m_loaded = true;
    connect(CmbSheet, &QComboBox::currentIndexChanged, this, [this](int index) { loadSheet(index); });
}

bool FrmImportPreview::loadSheet(int index)
{
    try {
        BusyCursor busy;
        m_logic.setSheet(sheet::readSheet(m_path, index));
    } catch (const std::exception &e) {
        platform().messageBox(describeError(e), MsgButtons::Ok, MsgIcon::Exclamation);
        m_logic.setSheet({});
        fillColumns();
        refresh();
        return false;
    }
    fillColumns();
    refresh();
    return true;
}

void FrmImportPreview::fillColumns()
{
    const QStringList &titles = m_logic.titles();
    GrdColumns->clear();
    GrdColumns->setColumnCount(2);
    GrdColumns->setHorizontalHeaderLabels({FileColumnCaption, TargetCaption});
    GrdColumns->setRowCount(int(titles.size()));
    for (int c = 0; c < int(titles.size()); ++c) {
        GrdColumns->setItem(c, 0, new QTableWidgetItem(titles[c]));
        auto *choice = new QComboBox(GrdColumns);
        choice->setObjectName(QStringLiteral("CmbTarget"));
        choice->setProperty("Index", c);
        choice->addItem(NotImportedCaption);
        for (const ImportTarget &t : m_logic.targets())
            choice->addItem(t.column);
        choice->setCurrentIndex(m_logic.target(c) + 1);
        connect(choice, &QComboBox::activated, this, [this, c](int chosen) {
            m_logic.setTarget(c, chosen - 1);
            // A target takes one file column: the one that had it shows "不导入" now.
            for (int other = 0; other < GrdColumns->rowCount(); ++other) {
                if (auto *box = qobject_cast<QComboBox *>(GrdColumns->cellWidget(other, 1)))
                    box->setCurrentIndex(m_logic.target(other) + 1);
            }
            refresh();
        });
        GrdColumns->setCellWidget(c, 1, choice);
    }
    GrdColumns->resizeColumnsToContents();
}

void FrmImportPreview::refresh()
{
    QString refusal;
    QString failure;
    try {
        BusyCursor busy;
        refusal = m_logic.check();
    } catch (const std::exception &e) {
        failure = describeError(e);
    }
    if (!failure.isEmpty()) {
        reportApplicationError(failure, QStringLiteral("FrmImportPreview.refresh"), 1);
        refusal = failure;
    }
    fill(GrdPreview, m_logic.previewTitles(),
        refusal.isEmpty() ? m_logic.previewRows(PreviewRows) : std::vector<QStringList> {});
    std::vector<QStringList> problems;
    for (const ImportProblem &p : m_logic.problems())
        problems.push_back({QString::number(p.row), p.column, p.reason});
    fill(GrdProblems, {RowNumberCaption, ColumnCaption, ReasonCaption}, problems);
    const ImportCounts planned = m_logic.plannedCounts();
    LabSummary->setText(refusal.isEmpty() ? PlannedText.arg(planned.added + planned.updated)
                                                .arg(planned.added)
                                                .arg(planned.updated)
                                                .arg(planned.skipped)
                                          : refusal);
    LabSummary->setStyleSheet(refusal.isEmpty() ? QString() : QStringLiteral("color: #c00000;"));
    cmdImport->setEnabled(refusal.isEmpty() && planned.added + planned.updated > 0);
}

void FrmImportPreview::cmdImport_Click()
{
    const int stored = m_logic.confirm([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    if (stored == 0)
        accept();
    else
        refresh();
}

} // namespace kovra
