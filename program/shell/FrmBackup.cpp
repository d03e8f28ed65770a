#include "FrmBackup.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovra {

namespace {

// How long an operation may run before its progress shows.
constexpr int ProgressAfterMs = 300;
constexpr int CheckColumn = 3;

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

QString sizeText(qint64 bytes)
{
    constexpr qint64 Kilo = 1024;
    constexpr qint64 Mega = Kilo * Kilo;
    if (bytes < Kilo)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < Mega)
        return QStringLiteral("%1 KB").arg(double(bytes) / Kilo, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / Mega, 0, 'f', 1);
}

FrmBackup::FrmBackup(const ShopContext &shop, ShopFileAccess access, QWidget *owner)
    : QDialog(owner)
    , m_logic(shop, std::move(access))
    , m_checks(m_logic, [this](const QString &path, CopyCheck check) { copyChecked(path, check); })
{
    setObjectName(QStringLiteral("FrmBackup"));
    setWindowTitle(BackupTitle);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    LabShopFile = new QLabel(this);
    LabShopFile->setObjectName(QStringLiteral("LabShopFile"));
    LabShopFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabShopFile->setWordWrap(true);
    LabCopies = new QLabel(CopiesCaption, this);
    LabCopies->setObjectName(QStringLiteral("LabCopies"));

    LstCopies = new QTableWidget(0, int(CopyColumns.size()), this);
    LstCopies->setObjectName(QStringLiteral("LstCopies"));
    LstCopies->setHorizontalHeaderLabels(CopyColumns);
    LstCopies->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstCopies->setSelectionMode(QAbstractItemView::SingleSelection);
    LstCopies->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstCopies->verticalHeader()->hide();
    LstCopies->horizontalHeader()->setStretchLastSection(true);
    LabCopies->setBuddy(LstCopies);

    CmdBackup = button(BackupNowCaption, "CmdBackup", this);
    CmdRestore = button(RestoreCaption, "CmdRestore", this);
    CmdRestoreFile = button(RestoreFileCaption, "CmdRestoreFile", this);
    CmdClose = button(QStringLiteral("关闭"), "CmdClose", this);
    CmdRestore->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CmdBackup);
    buttons->addWidget(CmdRestore);
    buttons->addWidget(CmdRestoreFile);
    buttons->addStretch();
    buttons->addWidget(CmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabShopFile);
    layout->addSpacing(6);
    layout->addWidget(LabCopies);
    layout->addWidget(LstCopies, 1);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(CmdBackup, &QPushButton::clicked, this, &FrmBackup::CmdBackup_Click);
    connect(CmdRestore, &QPushButton::clicked, this, &FrmBackup::CmdRestore_Click);
    connect(CmdRestoreFile, &QPushButton::clicked, this, &FrmBackup::CmdRestoreFile_Click);
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(LstCopies, &QTableWidget::itemSelectionChanged, this,
        [this] { CmdRestore->setEnabled(!LstCopies->selectedItems().isEmpty()); });

    refresh();
}

FrmBackup::~FrmBackup() = default;

void FrmBackup::refresh()
{
    const ShopFileFacts facts = m_logic.shopFile();
    LabShopFile->setText(QStringLiteral("信息库文件:%1\n大小:%2    版本:%3")
                             .arg(facts.path, sizeText(facts.size))
                             .arg(facts.schemaVersion));
    stopChecks();
    m_copies = m_logic.copies();
    LstCopies->clearContents();
    LstCopies->setRowCount(int(m_copies.size()));
    for (int row = 0; row < int(m_copies.size()); ++row)
        fillRow(row);
    LstCopies->resizeColumnsToContents();
    CmdRestore->setEnabled(false);
    if (isVisible())
        startChecks();
}

void FrmBackup::fillRow(int row)
{
    const BackupCopy &copy = m_copies[std::size_t(row)];
    const QString checkText[] = {UncheckedText, CheckingCopyText, SoundText, UnsoundText};
    const QString cells[]
        = {copy.day.toString(QStringLiteral("yyyy-MM-dd")), copy.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            sizeText(copy.size), checkText[int(copy.check)], copy.beforeRestore ? BeforeRestoreNote : QString()};
    for (int column = 0; column < int(std::size(cells)); ++column) {
        QTableWidgetItem *item = LstCopies->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setToolTip(copy.path);
            LstCopies->setItem(row, column, item);
        }
        item->setText(cells[column]);
        if (column == CheckColumn)
            item->setForeground(copy.check == CopyCheck::Unsound ? QBrush(Qt::red) : QBrush());
    }
}

void FrmBackup::copyChecked(const QString &path, CopyCheck check)
{
    for (int row = 0; row < int(m_copies.size()); ++row) {
        if (m_copies[std::size_t(row)].path == path) {
            m_copies[std::size_t(row)].check = check;
            fillRow(row);
        }
    }
    // Sized at the opening to "未校验": a longer result would be cut.
    LstCopies->resizeColumnToContents(CheckColumn);
}

void FrmBackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_checks.running())
        startChecks();
}

void FrmBackup::startChecks()
{
    std::vector<QString> unchecked;
    for (const BackupCopy &copy : m_copies) {
        if (copy.check == CopyCheck::Unchecked)
            unchecked.push_back(copy.path);
    }
    if (!unchecked.empty())
        m_checks.start(std::move(unchecked));
}

void FrmBackup::stopChecks()
{
    if (m_checks.running()) {
        // The engine looks at the stop only between the steps of a check, a few tenths of a second
        // apart on a large shop.
        const BusyCursor busy;
        m_checks.stop();
    }
    for (int row = 0; row < int(m_copies.size()); ++row) {
        if (m_copies[std::size_t(row)].check == CopyCheck::Checking) {
            m_copies[std::size_t(row)].check = CopyCheck::Unchecked;
            fillRow(row);
        }
    }
}

void FrmBackup::done(int result)
{
    stopChecks();
    QDialog::done(result);
}

// Made at the first sign of work, not before: the file dialogs and questions of an operation come
// first and must not be covered.
WorkProgress FrmBackup::progress()
{
    endProgress();
    return [this](const QString &what, qint64 done, qint64 total) {
        if (!m_progress) {
            m_progress = std::make_unique<QProgressDialog>(this);
            m_progress->setObjectName(QStringLiteral("PrgWork"));
            m_progress->setWindowTitle(BackupTitle);
            m_progress->setCancelButton(nullptr);
            m_progress->setWindowModality(Qt::WindowModal);
            m_progress->setAutoClose(false);
            m_progress->setAutoReset(false);
            m_progress->setMinimumWidth(360);
            m_progress->setMinimumDuration(ProgressAfterMs);
            m_progress->setValue(0);
            // Over the screen and its bar only: the questions and messages keep the usual pointer.
            setCursor(Qt::WaitCursor);
            m_progress->setCursor(Qt::WaitCursor);
        }
        if (m_progress->labelText() != what)
            m_progress->setLabelText(what);
        if (total > 0) {
            m_progress->setRange(0, 1000);
            m_progress->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
        } else {
            m_progress->setRange(0, 0);
        }
        // Paints the bar; the operator's clicks wait until the work is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void FrmBackup::endProgress()
{
    m_progress.reset();
    unsetCursor();
}

void FrmBackup::CmdBackup_Click()
{
    stopChecks();
    const WorkProgress tick = progress();
    m_logic.backUp(tick);
    endProgress();
    startChecks();
}

void FrmBackup::CmdRestore_Click()
{
    const QList<QTableWidgetItem *> selected = LstCopies->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.constFirst()->row();
    if (row < 0 || row >= int(m_copies.size()))
        return;
    stopChecks();
    const WorkProgress tick = progress();
    restoreDone(m_logic.restoreFrom(m_copies[std::size_t(row)].path, tick));
}

void FrmBackup::CmdRestoreFile_Click()
{
    stopChecks();
    const WorkProgress tick = progress();
    restoreDone(m_logic.restoreChosenFile(tick));
}

void FrmBackup::restoreDone(int result)
{
    endProgress();
    if (result == 0) {
        m_restored = true;
        accept();
        return;
    }
    refresh();
}

} // namespace kovra
